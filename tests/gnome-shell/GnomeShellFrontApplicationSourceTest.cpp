// The front application of a real headless GNOME Shell with the companion's extension
// (with-gnome-shell.sh): windows of kova_wayland_recorder take the focus as they open, and
// the source reports each by the desktop file its app_id names, or by the app_id. A bus of
// the test's own stands in for a shell without the extension and for a shell that restarts.
#include <memory>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include "gnome-shell/FakeShellExtension.h"
#include "integration/FixtureGuard.h"
#include "platform/gnome/GnomeShellFrontApplicationSource.h"
#include "support/EventLoopWait.h"
#include "support/PrivateBus.h"
#include "support/QtPrinters.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString shellService = u"org.gnome.Shell"_s;
const QString objectPath = u"/io/kovahub/FrontApplication"_s;
const QString interfaceName = u"io.kovahub.FrontApplication"_s;

QStringList reported(const QSignalSpy& spy) {
    QStringList ids;
    for (const QList<QVariant>& arguments : spy) {
        ids << arguments.at(0).toString();
    }
    return ids;
}

bool waitForReport(const QSignalSpy& spy, const QString& id) {
    return waitUntil([&spy, &id] { return reported(spy).contains(id); }, 10s);
}

class GnomeShellFrontApp : public ::testing::Test {
  protected:
    void SetUp() override {
        KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_GNOME_SHELL", "a GNOME Shell (with-gnome-shell.sh)");
        source = GnomeShellFrontApplicationSource::open();
        ASSERT_NE(source, nullptr) << "the shell does not export the extension's object";
        spy = std::make_unique<QSignalSpy>(source.get(),
                                           &GnomeShellFrontApplicationSource::activated);
    }

    // A recorder window of `appId` that has the keyboard focus.
    std::unique_ptr<WaylandRecording> focusedWindow(const QString& appId) {
        auto window = std::make_unique<WaylandRecording>();
        EXPECT_TRUE(window->start(appId)) << window->output().toStdString();
        EXPECT_TRUE(window->hasFocus());
        return window;
    }

    std::unique_ptr<GnomeShellFrontApplicationSource> source;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(GnomeShellFrontApp, ReportsAnActivatedWindowByItsAppId) {
    const auto window = focusedWindow(u"kova.recorder.one"_s);
    EXPECT_TRUE(waitForReport(*spy, u"kova.recorder.one"_s))
        << reported(*spy).join(u' ').toStdString();
}

TEST_F(GnomeShellFrontApp, ReportsASecondWindowTakingTheFocus) {
    const auto first = focusedWindow(u"kova.recorder.first"_s);
    ASSERT_TRUE(waitForReport(*spy, u"kova.recorder.first"_s));
    const auto second = focusedWindow(u"kova.recorder.second"_s);
    EXPECT_TRUE(waitForReport(*spy, u"kova.recorder.second"_s));
    EXPECT_EQ(reported(*spy).last(), u"kova.recorder.second"_s);
}

TEST_F(GnomeShellFrontApp, ReportsTheWindowFocusedWhenItOpens) {
    const auto window = focusedWindow(u"kova.recorder.before"_s);
    const auto late = GnomeShellFrontApplicationSource::open();
    ASSERT_NE(late, nullptr);
    const QSignalSpy lateSpy(late.get(), &GnomeShellFrontApplicationSource::activated);
    EXPECT_TRUE(waitForReport(lateSpy, u"kova.recorder.before"_s));
}

// The desktop file is in the test program's data folders (see gnome-shell.cmake), not the
// shell's: the shell names no application, and the source matches the app_id itself.
TEST_F(GnomeShellFrontApp, ReportsTheDesktopFileThatTheAppIdNames) {
    const auto window = focusedWindow(u"kova.sample"_s);
    EXPECT_TRUE(waitForReport(*spy, u"org.kovahub.Sample"_s))
        << reported(*spy).join(u' ').toStdString();
}

// The desktop file is in the shell's data folders (see gnome-shell.cmake), not the test
// program's: the shell names the application, and the source takes its name.
TEST_F(GnomeShellFrontApp, ReportsTheApplicationThatTheShellNames) {
    const auto window = focusedWindow(u"kova.shelled"_s);
    EXPECT_TRUE(waitForReport(*spy, u"org.kovahub.Shelled"_s))
        << reported(*spy).join(u' ').toStdString();
}

// Another client's signal of the same name and path comes first; the real focus change that
// follows shows it has been delivered by then, and ignored.
TEST_F(GnomeShellFrontApp, IgnoresTheSignalFromAnotherClient) {
    QDBusConnection intruder = QDBusConnection::connectToBus(
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), u"intruder"_s);
    ASSERT_TRUE(intruder.isConnected());
    QDBusMessage forged = QDBusMessage::createSignal(objectPath, interfaceName, u"FocusChanged"_s);
    forged.setArguments({u"org.example.Forged"_s, u"forged"_s});
    ASSERT_TRUE(intruder.send(forged));
    intruder.interface()->isServiceRegistered(shellService);  // the signal is out
    const auto window = focusedWindow(u"kova.recorder.after"_s);
    EXPECT_TRUE(waitForReport(*spy, u"kova.recorder.after"_s));
    EXPECT_FALSE(reported(*spy).contains(u"org.example.Forged"_s));
    EXPECT_FALSE(reported(*spy).contains(u"forged"_s));
    QDBusConnection::disconnectFromBus(u"intruder"_s);
}

bool setExtensionEnabled(bool enabled) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        shellService, u"/org/gnome/Shell"_s, u"org.gnome.Shell.Extensions"_s,
        enabled ? u"EnableExtension"_s : u"DisableExtension"_s);
    call.setArguments({u"kovahub-front-app@kovahub.local"_s});
    const QDBusReply<bool> done = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return done.isValid() && done.value();
}

// Disabling the extension takes its object away; enabling it again brings it back, and the
// source opened before it still hears the shell.
TEST_F(GnomeShellFrontApp, IsNullWhileTheExtensionIsDisabled) {
    ASSERT_TRUE(setExtensionEnabled(false));
    EXPECT_EQ(GnomeShellFrontApplicationSource::open(), nullptr);
    ASSERT_TRUE(setExtensionEnabled(true));
    EXPECT_NE(GnomeShellFrontApplicationSource::open(), nullptr);
    const auto window = focusedWindow(u"kova.recorder.again"_s);
    EXPECT_TRUE(waitForReport(*spy, u"kova.recorder.again"_s));
}

TEST(GnomeShellFrontAppOnOtherBuses, IsNullWithoutTheShell) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    EXPECT_EQ(GnomeShellFrontApplicationSource::open(bus.connect(u"bare"_s)), nullptr);
}

TEST(GnomeShellFrontAppOnOtherBuses, IsNullWhenTheShellHasNoExtension) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    QDBusConnection shell = bus.connect(u"shell-without-extension"_s);
    ASSERT_TRUE(shell.registerService(shellService));
    EXPECT_EQ(GnomeShellFrontApplicationSource::open(bus.connect(u"companion"_s)), nullptr);
}

// A thread for the fake shell's objects: open() waits for the answer on the main thread.
struct ShellThread {
    ShellThread() { thread.start(); }
    ~ShellThread() {
        thread.quit();
        thread.wait();
    }
    QThread thread;
};

// A shell that restarts is a new owner of org.gnome.Shell: the source asks it again.
TEST(GnomeShellFrontAppOnOtherBuses, AsksAgainWhenTheShellRestarts) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    FakeShellExtension before(u""_s, u"kova.before"_s);
    FakeShellExtension after(u"org.kovahub.After"_s, u"after"_s);
    ShellThread shellThread;
    before.moveToThread(&shellThread.thread);
    after.moveToThread(&shellThread.thread);
    QDBusConnection firstShell = bus.connect(u"first-shell"_s);
    ASSERT_TRUE(firstShell.registerObject(objectPath, &before, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(firstShell.registerService(shellService));

    const auto source = GnomeShellFrontApplicationSource::open(bus.connect(u"companion"_s));
    ASSERT_NE(source, nullptr);
    const QSignalSpy spy(source.get(), &GnomeShellFrontApplicationSource::activated);
    ASSERT_TRUE(waitForReport(spy, u"kova.before"_s));

    QDBusConnection secondShell = bus.connect(u"second-shell"_s);
    ASSERT_TRUE(secondShell.registerObject(objectPath, &after, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(firstShell.unregisterService(shellService));
    // Some time without a shell: a source that asked on the loss would get no answer.
    runEventLoopFor(200ms);
    ASSERT_TRUE(secondShell.registerService(shellService));
    EXPECT_TRUE(waitForReport(spy, u"org.kovahub.After"_s))
        << reported(spy).join(u' ').toStdString();
}

}  // namespace
}  // namespace kova
