#!/bin/sh
# with-kwin.sh COMMAND [ARGS...]
#
# Runs COMMAND in a fresh headless KDE session: KWin (Wayland only: no Xwayland, one 1280x800
# virtual output, no lock screen, no global shortcuts) and the desktop portal
# (xdg-desktop-portal with its KDE backend) on a private session bus that COMMAND reaches too.
# KWin offers no zwp_virtual_keyboard_manager_v1; the portal offers
# org.freedesktop.portal.RemoteDesktop, whose Start KWin's portal grants an unsandboxed caller
# without asking (it only posts a notification). The bus, KWin and the KDE backend run as an
# unprivileged user (see wayland-fixture-common.sh), the portal as the caller of this script
# (see below); all are stopped by PID when COMMAND is done (TERM, KILL after 5 s).
#
# Exports to COMMAND: WAYLAND_DISPLAY (the socket's full path), DBUS_SESSION_BUS_ADDRESS,
# XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=KDE and KOVA_FIXTURE_KWIN=1; unsets DISPLAY.
# XDG_RUNTIME_DIR stays the caller's.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-kwin
. "$(dirname "$0")/fixture-common.sh"
. "$(dirname "$0")/wayland-fixture-common.sh"

[ $# -gt 0 ] || { echo "usage: with-kwin.sh COMMAND [ARGS...]" >&2; exit 2; }
kwin=/usr/bin/kwin_wayland
portal=/usr/libexec/xdg-desktop-portal
kde_portal=
for candidate in /usr/libexec/xdg-desktop-portal-kde \
    /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde \
    /usr/lib/*/libexec/xdg-desktop-portal-kde; do
    if [ -x "$candidate" ]; then
        kde_portal=$candidate
        break
    fi
done
[ -n "$kde_portal" ] || fixture_unavailable "xdg-desktop-portal-kde is not installed"
for program in "$kwin" "$portal"; do
    [ -x "$program" ] || fixture_unavailable "$program is not installed"
done
prepare_wayland_fixture dbus-daemon gdbus cp

kde_portal_pid=
portal_pid=
# The bus goes last, so that nobody logs its loss.
kwin_cleanup() {
    stop_processes "$portal_pid" "$kde_portal_pid" "$compositor_pid"
    compositor_pid=
    wayland_cleanup
    stop_processes "$session_bus_pid"
}
trap kwin_cleanup EXIT

# The installed kwin_wayland carries the file capability cap_sys_resource, which an
# unprivileged user in a container may not gain: exec fails. A plain copy runs; it must keep
# the name kwin_wayland, which KWin's own Qt platform plugin asks for.
mkdir -m 0755 "$workdir/kwin"
if ! cp "$kwin" "$workdir/kwin/kwin_wayland" || ! chmod 0755 "$workdir/kwin/kwin_wayland"; then
    fixture_unavailable "cannot copy $kwin"
fi

start_session_bus || fixture_unavailable "the session bus did not come up: $(last_log_line bus)"

# The session's programs: the user's environment plus the bus and the display.
as_session_user() {
    exec_as_wayland_user "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" \
        WAYLAND_DISPLAY=wayland-kova XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland "$@"
}

# QPainter compositing: no OpenGL to set up, and less work for a few small windows.
start_compositor "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" XDG_CURRENT_DESKTOP=KDE \
    KWIN_COMPOSE=Q "$workdir/kwin/kwin_wayland" --virtual --no-lockscreen \
    --no-global-shortcuts --no-kactivities --socket wayland-kova --width 1280 --height 800
wait_for_socket wayland-kova || fixture_unavailable "$(compositor_failure kwin_wayland)"
compositor_socket=$found_socket
# KWin takes its name on the bus once its workspace is in place.
wait_for_session_bus_name org.kde.KWin "$compositor_pid" ||
    fixture_unavailable "$(compositor_failure "kwin_wayland's D-Bus interface")"

(as_session_user QT_QPA_PLATFORM=wayland "$kde_portal") >"$workdir/kde-portal.log" 2>&1 \
    </dev/null &
kde_portal_pid=$!
wait_for_session_bus_name org.freedesktop.impl.portal.desktop.kde "$kde_portal_pid" ||
    fixture_unavailable "xdg-desktop-portal-kde did not come up: $(last_log_line kde-portal)"
# The portal runs as its callers do, as a desktop's portal runs as the user whose programs
# call it: it reads who a caller is from /proc/PID/root, which only the same user (or root)
# may open, and refuses callers it cannot read.
mkdir -m 0700 "$workdir/portal-home" "$workdir/portal-runtime"
env -i "HOME=$workdir/portal-home" "XDG_RUNTIME_DIR=$workdir/portal-runtime" \
    "PATH=/usr/local/bin:/usr/bin:/bin" "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" \
    XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland GSETTINGS_BACKEND=memory \
    "$portal" >"$workdir/portal.log" 2>&1 </dev/null &
portal_pid=$!
wait_for_session_bus_name org.freedesktop.portal.Desktop "$portal_pid" ||
    fixture_unavailable "xdg-desktop-portal did not come up: $(last_log_line portal)"
# The portal offers RemoteDesktop only when its backend implements it.
DBUS_SESSION_BUS_ADDRESS=$session_bus_address gdbus call --session --timeout 5 \
    --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.portal.RemoteDesktop version \
    >/dev/null 2>&1 ||
    fixture_unavailable "the portal offers no RemoteDesktop: $(last_log_line portal)"

export_wayland_session
export DBUS_SESSION_BUS_ADDRESS="$session_bus_address" XDG_CURRENT_DESKTOP=KDE KOVA_FIXTURE_KWIN=1
"$@"
status=$?
exit $status
