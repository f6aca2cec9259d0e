// The front application of a real headless KWin (with-kwin.sh): windows of
// kova_wayland_recorder take the focus as they open and give it back as they close, and the
// source reports each by its desktop file, or by its app_id.
#include <sys/stat.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "platform/kde/FakeKWinScripting.h"
#include "platform/kde/KWinFrontApplicationSource.h"
#include "support/EventLoopWait.h"
#include "support/PrivateBus.h"
#include "support/QtPrinters.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

QStringList reported(const QSignalSpy& spy) {
    QStringList ids;
    for (const QList<QVariant>& arguments : spy) {
        ids << arguments.at(0).toString();
    }
    return ids;
}

bool waitForReports(QSignalSpy& spy, qsizetype count) {
    return waitUntil([&spy, count] { return spy.size() >= count; }, 10s);
}

bool scriptIsLoaded(const QString& pluginName) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.kde.KWin"_s, u"/Scripting"_s, u"org.kde.kwin.Scripting"_s, u"isScriptLoaded"_s);
    call.setArguments({pluginName});
    const QDBusReply<bool> loaded = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return loaded.isValid() && loaded.value();
}

// Calls the source's receiver from `caller` as the script does; true once it has been
// handled (the answer came).
bool callReceiver(const QDBusConnection& caller, const QString& service, const QString& path,
                  const QString& desktopFileName) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, u"org.kovahub.KWinFrontApplication"_s, u"windowActivated"_s);
    call.setArguments({desktopFileName, QString()});
    const QDBusPendingCall pending = caller.asyncCall(call, 5000);
    return waitUntil([&pending] { return pending.isFinished(); }) && !pending.isError();
}

struct WindowCase {
    QString desktopFileName;
    QString resourceClass;
    std::optional<QString> windowClass;
};

TEST(KWinFrontApplicationSourceWindowClass, IsTheDesktopFileNameElseTheResourceClass) {
    const QList<WindowCase> cases{
        {u"org.example.Editor"_s, u"editor"_s, u"org.example.Editor"_s},
        {u"org.example.Editor.desktop"_s, u""_s, u"org.example.Editor"_s},
        {u""_s, u"XTerm"_s, u"XTerm"_s},
        {u".desktop"_s, u"XTerm"_s, u"XTerm"_s},
        {u""_s, u""_s, std::nullopt},
    };
    for (const WindowCase& window : cases) {
        EXPECT_EQ(KWinFrontApplicationSource::windowClassFor(window.desktopFileName,
                                                             window.resourceClass),
                  window.windowClass)
            << window.desktopFileName.toStdString() << " / " << window.resourceClass.toStdString();
    }
}

class KWinFrontApplicationSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_KWIN",
                             "a headless KWin (tests/integration/with-kwin.sh)");
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
};

TEST_F(KWinFrontApplicationSourceTest, ReportsTheActiveWindowAtStartThenEachActivatedOne) {
    // A desktop file whose StartupWMClass is the viewer's app_id, in another case.
    QTemporaryDir data;
    QDir().mkpath(data.filePath(u"applications"_s));
    QFile entry(data.filePath(u"applications/org.example.Viewer.desktop"_s));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\n"
        "StartupWMClass=ExampleViewer\n");
    entry.close();
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.filePath(u"nothing"_s).toUtf8());

    WaylandRecording editor;
    ASSERT_TRUE(editor.start(u"org.example.Editor"_s)) << editor.output().toStdString();
    const auto source = KWinFrontApplicationSource::open();
    ASSERT_TRUE(source);
    QSignalSpy spy(source.get(), &FrontApplicationSource::activated);
    ASSERT_TRUE(waitForReports(spy, 1));

    auto viewer = std::make_unique<WaylandRecording>();
    ASSERT_TRUE(viewer->start(u"exampleviewer"_s)) << viewer->output().toStdString();
    ASSERT_TRUE(waitForReports(spy, 2)) << reported(spy).join(u' ').toStdString();
    {
        WaylandRecording unknown;
        ASSERT_TRUE(unknown.start(u"org.example.Unknown"_s));
        ASSERT_TRUE(waitForReports(spy, 3)) << reported(spy).join(u' ').toStdString();
    }
    // Closing the unknown window gives the focus back to the viewer, closing that to the editor.
    ASSERT_TRUE(waitForReports(spy, 4)) << reported(spy).join(u' ').toStdString();
    viewer.reset();
    ASSERT_TRUE(waitForReports(spy, 5)) << reported(spy).join(u' ').toStdString();

    EXPECT_EQ(reported(spy), (QStringList{u"org.example.Editor"_s, u"org.example.Viewer"_s,
                                          u"org.example.Unknown"_s, u"org.example.Viewer"_s,
                                          u"org.example.Editor"_s}));
}

TEST_F(KWinFrontApplicationSourceTest, IgnoresCallsFromOtherClientsOfTheBus) {
    const auto source = KWinFrontApplicationSource::open();
    ASSERT_TRUE(source);
    QSignalSpy spy(source.get(), &FrontApplicationSource::activated);
    // Whatever KWin said at start is in before the intruder calls.
    WaylandRecording window;
    ASSERT_TRUE(window.start(u"org.example.Window"_s));
    ASSERT_TRUE(waitForReports(spy, 1));
    spy.clear();

    QDBusConnection intruder =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"kova-intruder"_s);
    ASSERT_TRUE(intruder.isConnected());
    EXPECT_TRUE(callReceiver(intruder, QDBusConnection::sessionBus().baseService(),
                             source->objectPath(), u"org.example.Intruder"_s));
    QDBusConnection::disconnectFromBus(u"kova-intruder"_s);

    EXPECT_EQ(reported(spy), QStringList());
}

TEST_F(KWinFrontApplicationSourceTest, UnloadsItsScriptAndRemovesItsFileWhenDestroyed) {
    auto source = KWinFrontApplicationSource::open();
    ASSERT_TRUE(source);
    const QString pluginName = source->pluginName();
    const QString scriptPath = source->scriptPath();
    EXPECT_TRUE(scriptIsLoaded(pluginName));
    const QFileInfo script(scriptPath);
    ASSERT_TRUE(script.exists());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(scriptPath).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    source.reset();

    EXPECT_TRUE(waitUntil([&pluginName] { return !scriptIsLoaded(pluginName); }));
    EXPECT_FALSE(QFileInfo::exists(scriptPath));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(scriptPath).path()));
}

TEST(KWinFrontApplicationSourceOnAPrivateBus, IsNoneOnABusWithoutKWinOrItsScripting) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
    const QDBusConnection client = bus.connect(u"kova-client"_s);
    ASSERT_TRUE(client.isConnected());
    EXPECT_FALSE(KWinFrontApplicationSource::open(client));

    // Someone owns the name but offers no /Scripting.
    QDBusConnection impostor = bus.connect(u"kova-impostor"_s);
    ASSERT_TRUE(impostor.registerService(u"org.kde.KWin"_s));
    EXPECT_FALSE(KWinFrontApplicationSource::open(client));
}

// KWin restarting, played by two fakes owning org.kde.KWin one after the other.
TEST(KWinFrontApplicationSourceOnAPrivateBus, LoadsItsScriptIntoEachNewKWinAndHearsOnlyThatOne) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
    const QDBusConnection client = bus.connect(u"kova-client"_s);
    FakeKWinScripting first(bus.address(), u"kova-first-kwin"_s);
    ASSERT_TRUE(first.own());
    auto source = KWinFrontApplicationSource::open(client);
    ASSERT_TRUE(source);
    QSignalSpy spy(source.get(), &FrontApplicationSource::activated);
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(first.runs, 1);
    ASSERT_TRUE(callReceiver(first.connection(), client.baseService(), source->objectPath(),
                             u"org.example.First"_s));

    first.disown();
    FakeKWinScripting second(bus.address(), u"kova-second-kwin"_s);
    ASSERT_TRUE(second.own());
    EXPECT_TRUE(waitUntil([&second] { return second.runs == 1; }));
    EXPECT_EQ(second.loads, 1);
    // The former KWin is anybody now.
    ASSERT_TRUE(callReceiver(first.connection(), client.baseService(), source->objectPath(),
                             u"org.example.Former"_s));
    ASSERT_TRUE(callReceiver(second.connection(), client.baseService(), source->objectPath(),
                             u"org.example.Second"_s));
    EXPECT_EQ(reported(spy), (QStringList{u"org.example.First"_s, u"org.example.Second"_s}));

    source.reset();
    EXPECT_EQ(second.unloads, 1);
    EXPECT_EQ(first.unloads, 0);
}

}  // namespace
}  // namespace kova
