// The GNOME fixture (with-mutter.sh) and kova_portal_consent themselves: what the session
// offers, that windows get the keyboard focus, and that the desktop portal's RemoteDesktop
// starts a session when the consent dialog is allowed and not when it is refused.
#include <xkbcommon/xkbcommon-keysyms.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "gnome/PortalConsentAnswer.h"
#include "gnome/RemoteDesktopPortalClient.h"
#include "integration/FixtureGuard.h"
#include "support/SessionListing.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

#define KOVA_REQUIRE_MUTTER()                   \
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_MUTTER", \
                         "a headless mutter and the desktop portal (with-mutter.sh)")

constexpr uint keyboardDevice = 1;

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

bool hasOwner(const QString& name) {
    return bus().interface()->isServiceRegistered(name).value();
}

TEST(GnomeFixture, SessionLeadsToMutterAndThePortalOnly) {
    KOVA_REQUIRE_MUTTER();
    EXPECT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    EXPECT_EQ(qEnvironmentVariable("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    EXPECT_EQ(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    EXPECT_TRUE(QDir::isAbsolutePath(socket)) << socket.toStdString();
    EXPECT_TRUE(QFileInfo(socket).exists()) << socket.toStdString();

    ASSERT_TRUE(bus().isConnected()) << bus().lastError().message().toStdString();
    EXPECT_TRUE(hasOwner(QStringLiteral("org.gnome.Mutter.RemoteDesktop")));
    EXPECT_TRUE(hasOwner(QStringLiteral("org.freedesktop.portal.Desktop")));
    EXPECT_TRUE(hasOwner(QStringLiteral("org.freedesktop.impl.portal.desktop.gnome")));
    EXPECT_GE(RemoteDesktopPortalClient(bus()).version(), 1u);
}

// Mutter lends programs no virtual keyboard; the fixture's seat keyboard still gives
// windows the focus.
TEST(GnomeFixture, RecorderGetsTheFocusWithoutAVirtualKeyboardGlobal) {
    KOVA_REQUIRE_MUTTER();
    const QMap<QString, int> globals = WaylandRecording::listGlobals();
    EXPECT_TRUE(globals.contains(QStringLiteral("wl_seat")));
    EXPECT_TRUE(globals.contains(QStringLiteral("xdg_wm_base")));
    EXPECT_FALSE(globals.contains(QStringLiteral("zwp_virtual_keyboard_manager_v1")));

    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    EXPECT_TRUE(recording.hasFocus());
}

// A second fixture run inside this one: the bus, mutter, the portals and the seat keyboard
// are gone when it returns, with its temp dir, and it returns the command's status.
TEST(GnomeFixture, StopsEverythingOnItsBusAndPassesOnTheStatus) {
    KOVA_REQUIRE_MUTTER();
    const SessionListing session = SessionListing::of(
        QStringLiteral(KOVA_WITH_MUTTER_PATH),
        {QStringLiteral("--seat-keyboard"), QStringLiteral(KOVA_MUTTER_SEAT_KEYBOARD_PATH)});
    ASSERT_TRUE(session.finished);
    EXPECT_EQ(session.exitCode, 3);
    // The bus, mutter, xdg-desktop-portal-gnome, xdg-desktop-portal, the seat keyboard.
    EXPECT_GE(session.pids.size(), 5) << session.output.toStdString();
    for (const qint64 pid : session.pids) {
        EXPECT_TRUE(processIsGone(pid)) << pid;
    }
    ASSERT_FALSE(session.socket.isEmpty()) << session.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(session.socket).path()))
        << session.socket.toStdString();
}

// A portal session created and its keyboard selected; Start comes next.
void prepare(RemoteDesktopPortalClient& portal) {
    const auto created = portal.createSession();
    ASSERT_TRUE(created) << portal.error().toStdString();
    ASSERT_EQ(created->code, 0u);
    ASSERT_FALSE(portal.sessionHandle().isEmpty());
    const auto selected = portal.selectDevices(keyboardDevice);
    ASSERT_TRUE(selected) << portal.error().toStdString();
    ASSERT_EQ(selected->code, 0u);
}

TEST(GnomeFixturePortal, AllowedSessionPostsKeysToTheFocusedWindow) {
    KOVA_REQUIRE_MUTTER();
    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    PortalConsentAnswer consent(PortalConsentAnswer::Answer::allow);
    ASSERT_TRUE(consent.start()) << consent.output().toStdString();
    RemoteDesktopPortalClient portal(bus());
    ASSERT_NO_FATAL_FAILURE(prepare(portal));

    const auto started = portal.start();
    ASSERT_TRUE(started) << portal.error().toStdString()
                         << "; kova_portal_consent: " << consent.output().toStdString();
    EXPECT_EQ(started->code, 0u);
    EXPECT_EQ(started->results.value(QStringLiteral("devices")).toUInt() & keyboardDevice,
              keyboardDevice);
    ASSERT_TRUE(consent.finish()) << consent.output().toStdString();

    ASSERT_TRUE(recording.waitForFocus(true)) << recording.output().toStdString();
    ASSERT_TRUE(portal.notifyKeysym(XKB_KEY_a, true)) << portal.error().toStdString();
    ASSERT_TRUE(portal.notifyKeysym(XKB_KEY_a, false)) << portal.error().toStdString();
    ASSERT_TRUE(recording.waitForKeyUp(QStringLiteral("a"))) << recording.output().toStdString();
    // Nothing of the answer reached the test's window: its keys went to the answer's own.
    ASSERT_EQ(recording.keys().size(), 2) << describe(recording.keys()).toStdString();
    EXPECT_TRUE(recording.keys().first().press);
    EXPECT_EQ(recording.keys().first().keysym, QStringLiteral("a"));
}

TEST(GnomeFixturePortal, RefusedSessionGetsACancelledResponse) {
    KOVA_REQUIRE_MUTTER();
    WaylandRecording recording;
    ASSERT_TRUE(recording.start()) << recording.output().toStdString();
    PortalConsentAnswer consent(PortalConsentAnswer::Answer::refuse);
    ASSERT_TRUE(consent.start()) << consent.output().toStdString();
    RemoteDesktopPortalClient portal(bus());
    ASSERT_NO_FATAL_FAILURE(prepare(portal));

    const auto started = portal.start();
    ASSERT_TRUE(started) << portal.error().toStdString()
                         << "; kova_portal_consent: " << consent.output().toStdString();
    EXPECT_EQ(started->code, 1u) << "1 is cancelled by the user";
    ASSERT_TRUE(consent.finish()) << consent.output().toStdString();

    EXPECT_FALSE(portal.notifyKeysym(XKB_KEY_a, true));
    EXPECT_FALSE(portal.error().isEmpty());
    ASSERT_TRUE(recording.waitForFocus(true)) << recording.output().toStdString();
    EXPECT_TRUE(PortalConsentAnswer::withoutTheRefusalsRelease(recording.keys()).isEmpty())
        << describe(recording.keys()).toStdString();
}

}  // namespace
}  // namespace kova
