#include <chrono>
#include <memory>
#include <ostream>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/linux/X11FrontApplicationSource.h"
#include "support/EventLoopWait.h"
#include "support/QtPrinters.h"
#include "x11/TestWindows.h"

namespace kova {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Long enough never to run out on a loaded machine; the waits end on the condition.
constexpr auto patience = 10s;

// The installed applications: desktop files in applications/ of a scratch $XDG_DATA_DIRS, and
// an empty $XDG_DATA_HOME, so that nothing of the machine's is seen. Written before the first
// test, before anything in the process asks GIO: GIO reads these folders once.
std::unique_ptr<QTemporaryDir> scratch;

void writeDesktopFile(const QString& desktopId, const QString& extraLines = {}) {
    const QString folder = scratch->filePath(u"system/applications"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + u'/' + desktopId + u".desktop"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray text =
        (u"[Desktop Entry]\nType=Application\nName=%1\nExec=true\n"_s.arg(desktopId) + extraLines)
            .toUtf8();
    ASSERT_EQ(file.write(text), text.size());
}

class InstalledApplications : public ::testing::Environment {
  public:
    void SetUp() override {
        if (scratch) {
            return;  // repeated tests: GIO keeps what it read first
        }
        scratch = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(scratch->isValid());
        writeDesktopFile(u"kova-mapped-app"_s, u"StartupWMClass=KovaMapped\n"_s);
        writeDesktopFile(u"kovanamed"_s);
        writeDesktopFile(u"kovaboth"_s);
        writeDesktopFile(u"kova-claims-both"_s, u"StartupWMClass=KovaBoth\n"_s);
        writeDesktopFile(u"KovaCase"_s);
        writeDesktopFile(u"kovacase"_s);
        writeDesktopFile(u"kova-hidden"_s, u"Hidden=true\nStartupWMClass=KovaHidden\n"_s);
        ASSERT_TRUE(QDir().mkpath(scratch->filePath(u"home"_s)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch->filePath(u"home"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(scratch->filePath(u"system"_s)));
    }
};

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new InstalledApplications);

class X11FrontApplicationSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_XVFB", "an X display (Xvfb)");
        ASSERT_TRUE(windows.isOpen());
        ASSERT_NO_FATAL_FAILURE(open());
    }

    void open() {
        source = X11FrontApplicationSource::open();
        ASSERT_TRUE(source);
        QObject::connect(source.get(), &FrontApplicationSource::activated,
                         [this](const QString& bundleId) { reports << bundleId; });
        // The source reads the active window and reports while it handles the event on its
        // connection's socket; this runs after it, so each change can be let through alone
        // and a change that reports nothing is told apart from one not read yet.
        auto* notifier = source->findChild<QSocketNotifier*>();
        ASSERT_NE(notifier, nullptr);
        QObject::connect(notifier, &QSocketNotifier::activated, [this] { ++eventsHandled; });
    }

    // Makes `change` on the display and waits until the source has handled it.
    template <typename Change>
    void handled(Change change) {
        const int before = eventsHandled;
        change();
        ASSERT_TRUE(waitUntil([&] { return eventsHandled > before; }, patience))
            << "the source got no event";
    }

    void activate(unsigned long window, TestWindows::Typed typed = TestWindows::Typed::asWindow) {
        handled([&] { windows.activate(window, typed); });
    }

    TestWindows windows;
    std::unique_ptr<X11FrontApplicationSource> source;
    int eventsHandled = 0;
    QStringList reports;
};

struct MappingCase {
    const char* name;
    QByteArray instance;
    QByteArray windowClass;
    QByteArray gtkApplicationId;
    QStringList expected;
};

void PrintTo(const MappingCase& example, std::ostream* out) {
    *out << example.name;
}

class X11FrontApplicationMappingTest : public X11FrontApplicationSourceTest,
                                       public ::testing::WithParamInterface<MappingCase> {};

TEST_P(X11FrontApplicationMappingTest, ReportsTheApplicationOfTheActiveWindow) {
    const MappingCase& example = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        activate(windows.create(example.instance, example.windowClass, example.gtkApplicationId)));
    EXPECT_EQ(reports, example.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, X11FrontApplicationMappingTest,
    ::testing::Values(
        MappingCase{"GtkApplicationIdWins",
                    "kovanamed",
                    "KovaMapped",
                    "org.kova.Editor",
                    {u"org.kova.Editor"_s}},
        MappingCase{"GtkApplicationIdAlone", {}, {}, "org.kova.Editor", {u"org.kova.Editor"_s}},
        MappingCase{"StartupWMClass", "kova", "KovaMapped", {}, {u"kova-mapped-app"_s}},
        MappingCase{
            "StartupWMClassBeforeTheName", "kovaboth", "KovaBoth", {}, {u"kova-claims-both"_s}},
        MappingCase{"NamedAfterTheClassIgnoringCase", "kova", "KovaNamed", {}, {u"kovanamed"_s}},
        MappingCase{"NamedAfterTheClassExactlyFirst", "kova", "KovaCase", {}, {u"KovaCase"_s}},
        MappingCase{
            "NamedAfterTheClassExactlyFirstInEitherCase", "kova", "kovacase", {}, {u"kovacase"_s}},
        MappingCase{"TheInstanceIsNotTheClass", "kovanamed", "Unknown", {}, {}},
        MappingCase{"NothingKnown", "nothing", "NothingKnown", {}, {}},
        MappingCase{"HiddenDesktopFile", "kova", "KovaHidden", {}, {}},
        MappingCase{"NoWmClass", {}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11FrontApplicationSourceTest, ReportsEveryChangeRepeatsIncluded) {
    const unsigned long a = windows.create("a", "KovaMapped");
    const unsigned long b = windows.create("b", "KovaNamed");
    const unsigned long secondA = windows.create("a", "KovaMapped");
    for (const unsigned long window : {a, b, a, secondA}) {
        ASSERT_NO_FATAL_FAILURE(activate(window));
    }
    EXPECT_EQ(reports, (QStringList{u"kova-mapped-app"_s, u"kovanamed"_s, u"kova-mapped-app"_s,
                                    u"kova-mapped-app"_s}));
}

TEST_F(X11FrontApplicationSourceTest, SeesApplicationsInstalledWhileItRuns) {
    static int run = 0;  // a new application each time the tests are repeated
    const QString windowClass = u"KovaLate%1"_s.arg(++run);
    const unsigned long late = windows.create("late", windowClass.toLatin1());
    ASSERT_NO_FATAL_FAILURE(activate(late));  // the source lists the applications now
    EXPECT_EQ(reports, QStringList{});
    ASSERT_NO_FATAL_FAILURE(
        writeDesktopFile(u"kova-late-%1"_s.arg(run), u"StartupWMClass=%1\n"_s.arg(windowClass)));
    // GIO tells of the new file a moment later; until then the window names nothing.
    EXPECT_TRUE(waitUntil(
        [&] {
            activate(late);
            return !reports.isEmpty();
        },
        patience));
    EXPECT_EQ(reports, QStringList{u"kova-late-%1"_s.arg(run)});
}

TEST_F(X11FrontApplicationSourceTest, DoesNotReportTheWindowActiveAtStart) {
    source.reset();
    windows.activate(windows.create("a", "KovaMapped"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(activate(windows.create("b", "KovaNamed")));
    EXPECT_EQ(reports, QStringList{u"kovanamed"_s});  // a report of "a" would come first
}

TEST_F(X11FrontApplicationSourceTest, ReadsTheActiveWindowTypedAsCardinal) {
    ASSERT_NO_FATAL_FAILURE(
        activate(windows.create("a", "KovaMapped"), TestWindows::Typed::asCardinal));
    EXPECT_EQ(reports, QStringList{u"kova-mapped-app"_s});
}

TEST_F(X11FrontApplicationSourceTest, ReportsNothingForAWindowThatIsGone) {
    const unsigned long gone = windows.create("a", "KovaMapped", "org.kova.Gone");
    windows.destroy(gone);
    ASSERT_NO_FATAL_FAILURE(activate(gone));
    EXPECT_EQ(reports, QStringList{});
    ASSERT_NO_FATAL_FAILURE(activate(windows.create("b", "KovaNamed")));
    EXPECT_EQ(reports, QStringList{u"kovanamed"_s});  // and goes on reporting
}

TEST_F(X11FrontApplicationSourceTest, ReportsNothingWhenNoWindowIsActive) {
    ASSERT_NO_FATAL_FAILURE(activate(0));
    ASSERT_NO_FATAL_FAILURE(handled([&] { windows.deactivate(); }));
    EXPECT_EQ(reports, QStringList{});
}

}  // namespace
}  // namespace kova
