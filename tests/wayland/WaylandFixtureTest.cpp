// The Wayland fixtures and kova_wayland_recorder themselves: what the compositors offer, and
// how the keyboard focus moves between recorders. Suites named *Weston run under
// with-weston.sh, all others under with-sway.sh (see tests/wayland.cmake).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "integration/FixtureGuard.h"
#include "wayland/WaylandRecording.h"

namespace kova {
namespace {

// A Wayland session and no way back to X11: nothing under test may fall back to DISPLAY.
void expectWaylandSessionOnly() {
    EXPECT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    EXPECT_EQ(qEnvironmentVariable("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    EXPECT_TRUE(QDir::isAbsolutePath(socket)) << socket.toStdString();
    EXPECT_TRUE(QFileInfo(socket).exists()) << socket.toStdString();
}

TEST(WaylandFixture, SessionLeadsToSwayOnly) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_SWAY", "a headless sway (with-sway.sh)");
    expectWaylandSessionOnly();
    EXPECT_TRUE(WaylandRecording::swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}));
}

TEST(WaylandFixture, SwayOffersTheVirtualKeyboardAndForeignToplevels) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_SWAY", "a headless sway (with-sway.sh)");
    const QMap<QString, int> globals = WaylandRecording::listGlobals();
    EXPECT_GE(globals.value(QStringLiteral("zwp_virtual_keyboard_manager_v1")), 1);
    EXPECT_GE(globals.value(QStringLiteral("zwlr_foreign_toplevel_manager_v1")), 3);
    EXPECT_GE(globals.value(QStringLiteral("wl_seat")), 1);
}

// Whether the process is gone: no longer there, or a zombie nobody has reaped yet.
bool processIsGone(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray fields = stat.readAll();
    const qsizetype nameEnd = fields.lastIndexOf(')');
    return nameEnd >= 0 && fields.mid(nameEnd + 2, 1) == "Z";
}

// A second fixture run inside this one: its sway (whose PID the IPC socket's name carries)
// and its temp dir are gone when it returns, and it returns the command's status.
TEST(WaylandFixture, StopsItsSwayAndPassesOnTheStatus) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_SWAY", "a headless sway (with-sway.sh)");
    QProcess fixture;
    fixture.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fixture.start(
        QStringLiteral(KOVA_WITH_SWAY_PATH),
        {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"$SWAYSOCK\"; exit 3")});
    ASSERT_TRUE(fixture.waitForFinished(30000));
    EXPECT_EQ(fixture.exitCode(), 3);
    const QString socket = QString::fromUtf8(fixture.readAllStandardOutput()).trimmed();
    const auto match =
        QRegularExpression(QStringLiteral("sway-ipc\\.\\d+\\.(\\d+)\\.sock$")).match(socket);
    ASSERT_TRUE(match.hasMatch()) << socket.toStdString();
    EXPECT_TRUE(processIsGone(match.captured(1).toLongLong())) << socket.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(socket).path())) << socket.toStdString();
}

// A window started later takes the focus from the first; swaymsg gives it back.
TEST(WaylandFixture, FocusMovesToTheNewerRecorderAndBackBySwaymsg) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_SWAY", "a headless sway (with-sway.sh)");
    WaylandRecording first;
    ASSERT_TRUE(first.start(QStringLiteral("first"))) << first.output().toStdString();
    EXPECT_TRUE(first.hasFocus());
    EXPECT_TRUE(first.lines().contains(QStringLiteral("keymap"))) << first.output().toStdString();

    WaylandRecording second;
    ASSERT_TRUE(second.start(QStringLiteral("second"))) << second.output().toStdString();
    ASSERT_TRUE(first.waitForLine(QStringLiteral("leave"))) << first.output().toStdString();
    EXPECT_FALSE(first.hasFocus());

    ASSERT_TRUE(WaylandRecording::swaymsg({QStringLiteral("[app_id=\"first\"] focus")}));
    EXPECT_TRUE(first.waitForFocus(true)) << first.output().toStdString();
    EXPECT_TRUE(second.waitForFocus(false)) << second.output().toStdString();
    EXPECT_TRUE(first.keys().isEmpty()) << describe(first.keys()).toStdString();
    EXPECT_FALSE(WaylandRecording::swaymsg({QStringLiteral("[app_id=\"nobody\"] focus")}));
}

TEST(WaylandFixtureWeston, SessionLeadsToWestonOnly) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_WESTON", "a headless weston (with-weston.sh)");
    expectWaylandSessionOnly();
}

TEST(WaylandFixtureWeston, WestonOffersNoVirtualKeyboard) {
    KOVA_REQUIRE_FIXTURE("KOVA_FIXTURE_WESTON", "a headless weston (with-weston.sh)");
    const QMap<QString, int> globals = WaylandRecording::listGlobals();
    EXPECT_TRUE(globals.contains(QStringLiteral("wl_compositor")));
    EXPECT_TRUE(globals.contains(QStringLiteral("xdg_wm_base")));
    EXPECT_FALSE(globals.contains(QStringLiteral("zwp_virtual_keyboard_manager_v1")));
}

}  // namespace
}  // namespace kova
