// The colour-scheme reader against a Settings portal on a private session bus (a real
// dbus-daemon, started once for the program).
#include <memory>

#include <QList>
#include <gtest/gtest.h>

#include "platform/FakeSettingsPortal.h"
#include "platform/portal/DesktopColourScheme.h"
#include "support/EventLoopWait.h"
#include "support/PrivateBus.h"

namespace kova {
namespace {

// Every preference `scheme` signalled, in order.
class Signalled {
  public:
    explicit Signalled(DesktopColourScheme& scheme) {
        QObject::connect(&scheme, &DesktopColourScheme::changed, &m_context,
                         [this](ColourScheme value) { m_values.append(value); });
    }
    qsizetype count() const { return m_values.size(); }
    ColourScheme at(qsizetype index) const { return m_values.at(index); }

  private:
    QObject m_context;
    QList<ColourScheme> m_values;
};

class DesktopColourSchemeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        bus = std::make_unique<PrivateBus>();
        if (!bus->start()) {
            bus.reset();
        }
    }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override {
        if (bus == nullptr) {
            if (qEnvironmentVariable("CI") == u"true") {
                FAIL() << "no private session bus (dbus-daemon)";
            }
            GTEST_SKIP() << "no private session bus (dbus-daemon)";
        }
    }

    // A portal of `kind` on a connection of its own; gone with the test.
    FakeSettingsPortal& servePortal(FakeSettingsPortal::Kind kind, uint scheme) {
        m_portalBus = bus->connect(QStringLiteral("portal-%1").arg(++connections));
        m_portal = std::make_unique<FakeSettingsPortal>(m_portalBus, kind, scheme);
        EXPECT_TRUE(m_portal->publish());
        return *m_portal;
    }
    QDBusConnection clientBus() {
        return bus->connect(QStringLiteral("client-%1").arg(++connections));
    }

    void TearDown() override {
        if (m_portal != nullptr) {
            m_portalBus.unregisterService(QString::fromLatin1(DesktopColourScheme::portalService));
            m_portalBus.unregisterObject(QString::fromLatin1(DesktopColourScheme::portalPath));
        }
    }

    static inline std::unique_ptr<PrivateBus> bus;
    static inline int connections = 0;

  private:
    QDBusConnection m_portalBus{QString()};
    std::unique_ptr<FakeSettingsPortal> m_portal;
};

TEST_F(DesktopColourSchemeTest, ReadsThePreferenceFromReadOneOrFromReadOfAnOlderPortal) {
    const struct {
        FakeSettingsPortal::Kind kind;
        uint value;
        ColourScheme expected;
    } cases[] = {
        {FakeSettingsPortal::Kind::current, 1, ColourScheme::preferDark},
        {FakeSettingsPortal::Kind::current, 2, ColourScheme::preferLight},
        {FakeSettingsPortal::Kind::current, 0, ColourScheme::noPreference},
        {FakeSettingsPortal::Kind::current, 7, ColourScheme::noPreference},
        {FakeSettingsPortal::Kind::beforeReadOne, 1, ColourScheme::preferDark},
        {FakeSettingsPortal::Kind::beforeReadOne, 2, ColourScheme::preferLight},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(testing::Message() << "value " << example.value << ", ReadOne "
                                        << (example.kind == FakeSettingsPortal::Kind::current));
        servePortal(example.kind, example.value);
        DesktopColourScheme scheme(clientBus());
        EXPECT_FALSE(scheme.settled());  // the constructor does not wait
        Signalled changed(scheme);
        ASSERT_TRUE(waitUntil([&] { return scheme.settled(); }));
        EXPECT_EQ(scheme.scheme(), example.expected);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0), example.expected);
        TearDown();
    }
}

// Also the first use of QDBusVariant in its process when it runs alone (as ctest runs it): the
// reader must follow the signal without another test having registered the type.
TEST_F(DesktopColourSchemeTest, FollowsSettingChangedForTheColourSchemeOnly) {
    FakeSettingsPortal& portal = servePortal(FakeSettingsPortal::Kind::current, 0);
    DesktopColourScheme scheme(clientBus());
    ASSERT_TRUE(waitUntil([&] { return scheme.settled(); }));
    Signalled changed(scheme);
    portal.change(1);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(scheme.scheme(), ColourScheme::preferDark);
    portal.change(2, "org.freedesktop.appearance", "accent-color");
    portal.change(2, "org.gnome.desktop.interface", "color-scheme");
    portal.change(2);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(scheme.scheme(), ColourScheme::preferLight);
    runEventLoopFor(std::chrono::milliseconds(50));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DesktopColourSchemeTest, WithoutAPortalThereIsNoPreference) {
    DesktopColourScheme scheme(clientBus());
    Signalled changed(scheme);
    ASSERT_TRUE(waitUntil([&] { return scheme.settled(); }));
    EXPECT_EQ(scheme.scheme(), ColourScheme::noPreference);
    EXPECT_EQ(changed.count(), 1);
}

// A portal that takes the call and never answers counts as absent after the call's timeout.
TEST_F(DesktopColourSchemeTest, APortalThatDoesNotAnswerCountsAsAbsent) {
    servePortal(FakeSettingsPortal::Kind::silent, 1);
    DesktopColourScheme scheme(clientBus());
    ASSERT_TRUE(waitUntil([&] { return scheme.settled(); }, std::chrono::seconds(10)));
    EXPECT_EQ(scheme.scheme(), ColourScheme::noPreference);
}

TEST(DesktopColourScheme, WithoutABusItSettlesAtOnceWithNoPreference) {
    DesktopColourScheme scheme(QDBusConnection(QStringLiteral("not-connected")));
    EXPECT_TRUE(scheme.settled());
    EXPECT_EQ(scheme.scheme(), ColourScheme::noPreference);
}

}  // namespace
}  // namespace kova
