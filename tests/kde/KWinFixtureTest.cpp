// The KDE fixture (with-kwin.sh) itself: what the session offers, that windows get the
// keyboard focus, and that the desktop portal's RemoteDesktop on KWin starts an unsandboxed
// caller's session without a dialog and posts its keysyms to the focused window.
#include <xkbcommon/xkbcommon-keysyms.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "gnome/RemoteDesktopPortalClient.h"
#include "integration/FixtureGuard.h"
#include "kde/NotificationRecorder.h"
#include "platform/wayland/WaylandLayoutCharacters.h"
#include "support/SessionListing.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

#define KOVA_REQUIRE_KWIN()                   \
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_KWIN", \
                         "a headless KWin and the desktop portal (with-kwin.sh)")

constexpr uint keyboardDevice = 1;

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

bool hasOwner(const QString& name) {
    return bus().interface()->isServiceRegistered(name).value();
}

// The names of the processes whose parent is `parent`.
QStringList childrenOf(qint64 parent) {
    QStringList names;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toLongLong() == 0 || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "PID (NAME) STATE PPID ...": the name may hold spaces and parentheses.
        const QByteArray fields = stat.readAll();
        const qsizetype nameStart = fields.indexOf('(');
        const qsizetype nameEnd = fields.lastIndexOf(')');
        const QList<QByteArray> rest = fields.mid(nameEnd + 2).split(' ');
        if (nameStart >= 0 && rest.size() > 1 && rest[1].toLongLong() == parent) {
            names << QString::fromUtf8(fields.mid(nameStart + 1, nameEnd - nameStart - 1));
        }
    }
    return names;
}

TEST(KWinFixture, SessionLeadsToKWinAndThePortalOnly) {
    KOVA_REQUIRE_KWIN();
    EXPECT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    EXPECT_EQ(qEnvironmentVariable("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    EXPECT_EQ(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    EXPECT_TRUE(QDir::isAbsolutePath(socket)) << socket.toStdString();
    EXPECT_TRUE(QFileInfo(socket).exists()) << socket.toStdString();

    ASSERT_TRUE(bus().isConnected()) << bus().lastError().message().toStdString();
    EXPECT_TRUE(hasOwner(QStringLiteral("org.kde.KWin")));
    EXPECT_TRUE(hasOwner(QStringLiteral("org.freedesktop.portal.Desktop")));
    EXPECT_TRUE(hasOwner(QStringLiteral("org.freedesktop.impl.portal.desktop.kde")));
    EXPECT_GE(RemoteDesktopPortalClient(bus()).version(), 1u);
    // Wayland only: KWin started no Xwayland.
    const uint kwin = bus().interface()->servicePid(QStringLiteral("org.kde.KWin")).value();
    ASSERT_NE(kwin, 0u);
    EXPECT_FALSE(childrenOf(kwin).contains(QStringLiteral("Xwayland")))
        << childrenOf(kwin).join(u' ').toStdString();
}

// KWin lends programs no virtual keyboard; windows get the focus all the same.
TEST(KWinFixture, RecorderGetsTheFocusWithoutAVirtualKeyboardGlobal) {
    KOVA_REQUIRE_KWIN();
    const QMap<QString, int> globals = WaylandRecording::listGlobals();
    EXPECT_TRUE(globals.contains(QStringLiteral("wl_seat")));
    EXPECT_TRUE(globals.contains(QStringLiteral("xdg_wm_base")));
    EXPECT_FALSE(globals.contains(QStringLiteral("zwp_virtual_keyboard_manager_v1")));

    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    EXPECT_TRUE(recording.hasFocus());
}

// A second fixture run inside this one: the bus, KWin and the portals are gone when it
// returns, with its temp dir, and it returns the command's status.
TEST(KWinFixture, StopsEverythingOnItsBusAndPassesOnTheStatus) {
    KOVA_REQUIRE_KWIN();
    const SessionListing session = SessionListing::of(QStringLiteral(KOVA_WITH_KWIN_PATH));
    ASSERT_TRUE(session.finished);
    EXPECT_EQ(session.exitCode, 3);
    // The bus, KWin, xdg-desktop-portal-kde, xdg-desktop-portal.
    EXPECT_GE(session.pids.size(), 4) << session.output.toStdString();
    for (const qint64 pid : session.pids) {
        EXPECT_TRUE(processIsGone(pid)) << pid;
    }
    ASSERT_FALSE(session.socket.isEmpty()) << session.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(session.socket).path()))
        << session.socket.toStdString();
}

// A portal session with a keyboard, started.
void start(RemoteDesktopPortalClient& portal) {
    const auto created = portal.createSession();
    ASSERT_TRUE(created) << portal.error().toStdString();
    ASSERT_EQ(created->code, 0u);
    ASSERT_FALSE(portal.sessionHandle().isEmpty());
    const auto selected = portal.selectDevices(keyboardDevice);
    ASSERT_TRUE(selected) << portal.error().toStdString();
    ASSERT_EQ(selected->code, 0u);
    const auto started = portal.start();
    ASSERT_TRUE(started) << portal.error().toStdString();
    EXPECT_EQ(started->code, 0u);
    EXPECT_EQ(started->results.value(QStringLiteral("devices")).toUInt() & keyboardDevice,
              keyboardDevice);
}

void tap(RemoteDesktopPortalClient& portal, int keysym) {
    ASSERT_TRUE(portal.notifyKeysym(keysym, true)) << portal.error().toStdString();
    ASSERT_TRUE(portal.notifyKeysym(keysym, false)) << portal.error().toStdString();
}

// No dialog: Start is answered at once, the focused window keeps the focus, and the portal
// tells the user by a notification.
TEST(KWinFixturePortal, StartSucceedsUnaskedWithANotificationAndKeysReachTheFocusedWindow) {
    KOVA_REQUIRE_KWIN();
    NotificationRecorder notifications(bus());
    ASSERT_TRUE(notifications.serving());
    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    RemoteDesktopPortalClient portal(bus());
    ASSERT_NO_FATAL_FAILURE(start(portal));
    ASSERT_TRUE(notifications.waitForNotifications(1));
    EXPECT_TRUE(notifications.notifications().first().startsWith(
        QStringLiteral("Remote control session started")))
        << notifications.notifications().join(u'\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(tap(portal, XKB_KEY_a));
    ASSERT_TRUE(recording.waitForKeyUp(QStringLiteral("a"))) << recording.output().toStdString();
    EXPECT_FALSE(recording.lines().contains(QStringLiteral("leave")))
        << recording.output().toStdString();
    ASSERT_EQ(recording.keys().size(), 2) << describe(recording.keys()).toStdString();
    EXPECT_TRUE(recording.keys().first().press);
    EXPECT_EQ(recording.keys().first().keysym, QStringLiteral("a"));
}

// KWin finds each keysym's key (and level) on its layout; F12 marks the end.
TEST(KWinFixturePortal, KeysymsOfTheLayoutTypeTheirCharacters) {
    KOVA_REQUIRE_KWIN();
    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    RemoteDesktopPortalClient portal(bus());
    ASSERT_NO_FATAL_FAILURE(start(portal));
    for (const int keysym : {XKB_KEY_a, XKB_KEY_A, XKB_KEY_exclam, XKB_KEY_equal, XKB_KEY_space,
                             XKB_KEY_asciitilde, XKB_KEY_Return, XKB_KEY_F12}) {
        ASSERT_NO_FATAL_FAILURE(tap(portal, keysym));
    }
    ASSERT_TRUE(recording.waitForKeyUp(QStringLiteral("F12"))) << recording.output().toStdString();
    EXPECT_EQ(recording.textBefore(QStringLiteral("F12")), QStringLiteral("aA!= ~\n"))
        << describe(recording.keys()).toStdString();
}

// A keysym the layout lacks is dropped, and the compositor's keymap says beforehand which
// characters those are: the companion refuses such texts by it.
TEST(KWinFixturePortal, KeysymsTheLayoutLacksAreDroppedAsTheKeymapForetells) {
    KOVA_REQUIRE_KWIN();
    const auto layout = WaylandLayoutCharacters::read();
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->keysymFor(U'b'), Keysym(XKB_KEY_b));
    EXPECT_EQ(layout->keysymFor(U'!'), Keysym(XKB_KEY_exclam));
    EXPECT_FALSE(layout->keysymFor(U'\u65E5').has_value());
    EXPECT_FALSE(layout->keysymFor(U'\u00E9').has_value());

    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    RemoteDesktopPortalClient portal(bus());
    ASSERT_NO_FATAL_FAILURE(start(portal));
    constexpr int sunKeysym = 0x1000000 + 0x65E5;  // 日, a keysym of its code point
    for (const int keysym : {sunKeysym, XKB_KEY_eacute, XKB_KEY_b, XKB_KEY_F12}) {
        ASSERT_NO_FATAL_FAILURE(tap(portal, keysym));
    }
    ASSERT_TRUE(recording.waitForKeyUp(QStringLiteral("F12"))) << recording.output().toStdString();
    const QList<RecordedWaylandKey> keys = recording.keysBefore(QStringLiteral("F12"));
    ASSERT_EQ(keys.size(), 2) << describe(recording.keys()).toStdString();
    EXPECT_EQ(keys.first().keysym, QStringLiteral("b"));
}

}  // namespace
}  // namespace kova
