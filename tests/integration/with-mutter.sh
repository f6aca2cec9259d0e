#!/bin/sh
# with-mutter.sh --seat-keyboard PROGRAM COMMAND [ARGS...]
#
# Runs COMMAND in a fresh headless GNOME session: mutter (Wayland only, one 1280x800 virtual
# monitor, animations off) and the desktop portal (xdg-desktop-portal with its GNOME backend)
# on a private session bus that COMMAND reaches too. Mutter offers
# org.gnome.Mutter.RemoteDesktop and no zwp_virtual_keyboard_manager_v1; the portal offers
# org.freedesktop.portal.RemoteDesktop (version 1), whose Start shows a consent dialog that
# tests answer with kova_portal_consent. The bus, mutter and the GNOME backend run as an
# unprivileged user (see wayland-fixture-common.sh), the portal as the caller of this script
# (see below); all are stopped by PID when COMMAND is done (TERM, KILL after 5 s).
#
# Headless mutter's seat has a keyboard only while some virtual input device exists, and
# without one no window gets the keyboard focus: PROGRAM (kova_mutter_seat_keyboard, from the
# build; ${KOVA_WITH_MUTTER} in CMake names both) holds one for the whole run.
#
# Exports to COMMAND: WAYLAND_DISPLAY (the socket's full path), DBUS_SESSION_BUS_ADDRESS,
# XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=GNOME and KOVA_FIXTURE_MUTTER=1; unsets
# DISPLAY. XDG_RUNTIME_DIR stays the caller's.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-mutter
. "$(dirname "$0")/fixture-common.sh"
. "$(dirname "$0")/wayland-fixture-common.sh"

usage() {
    echo "usage: with-mutter.sh --seat-keyboard PROGRAM COMMAND [ARGS...]" >&2
    exit 2
}
if [ "${1:-}" != --seat-keyboard ] || [ $# -lt 3 ]; then
    usage
fi
seat_keyboard=$2
shift 2
portal=/usr/libexec/xdg-desktop-portal
gnome_portal=/usr/libexec/xdg-desktop-portal-gnome
for program in "$portal" "$gnome_portal" "$seat_keyboard"; do
    [ -x "$program" ] || fixture_unavailable "$program is not installed"
done
prepare_wayland_fixture mutter dbus-daemon gdbus dbus-update-activation-environment

gnome_portal_pid=
portal_pid=
seat_keyboard_pid=
# The bus goes last, so that nobody logs its loss.
mutter_cleanup() {
    stop_processes "$seat_keyboard_pid" "$portal_pid" "$gnome_portal_pid" "$compositor_pid"
    compositor_pid=
    wayland_cleanup
    stop_processes "$session_bus_pid"
}
trap mutter_cleanup EXIT

# GNOME's settings from a key file instead of dconf (which does not run here), with the
# animations off: the consent dialog's switch then turns on at once, not after its animation.
settings="$workdir/home/.config/glib-2.0/settings"
mkdir -p "$settings"
cat >"$settings/keyfile" <<SETTINGS
[org/gnome/desktop/interface]
enable-animations=false
SETTINGS
[ "$(id -u)" -ne 0 ] || chown -R "$wayland_user:" "$workdir/home/.config"

# The session's programs: the user's environment plus the bus, the display, the settings, and
# no accessibility bus (none runs here).
as_session_user() {
    exec_as_wayland_user "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" \
        WAYLAND_DISPLAY=wayland-kova XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland \
        GSETTINGS_BACKEND=keyfile GTK_A11Y=none NO_AT_BRIDGE=1 "$@"
}

start_session_bus || fixture_unavailable "the session bus did not come up: $(last_log_line bus)"

start_compositor "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" GSETTINGS_BACKEND=keyfile \
    "$(command -v mutter)" --headless --wayland --no-x11 --virtual-monitor 1280x800 \
    --wayland-display wayland-kova
wait_for_socket wayland-kova || fixture_unavailable "$(compositor_failure mutter)"
compositor_socket=$found_socket
wait_for_session_bus_name org.gnome.Mutter.RemoteDesktop "$compositor_pid" ||
    fixture_unavailable "$(compositor_failure "mutter's RemoteDesktop")"
: >"$workdir/seat-keyboard.log"
(as_session_user "$seat_keyboard") >>"$workdir/seat-keyboard.log" 2>&1 </dev/null &
seat_keyboard_pid=$!

# What a GNOME session tells its bus, for whatever it would start on demand.
(as_session_user dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP \
    XDG_SESSION_TYPE) >/dev/null 2>&1 || fixture_unavailable "cannot set the bus's environment"
(as_session_user "$gnome_portal") >"$workdir/gnome-portal.log" 2>&1 </dev/null &
gnome_portal_pid=$!
wait_for_session_bus_name org.freedesktop.impl.portal.desktop.gnome "$gnome_portal_pid" ||
    fixture_unavailable "xdg-desktop-portal-gnome did not come up: $(last_log_line gnome-portal)"
# The portal runs as its callers do, as a desktop's portal runs as the user whose programs
# call it: it reads who a caller is from /proc/PID/root, which only the same user (or root)
# may open, and refuses callers it cannot read.
mkdir -m 0700 "$workdir/portal-home" "$workdir/portal-runtime"
env -i "HOME=$workdir/portal-home" "XDG_RUNTIME_DIR=$workdir/portal-runtime" \
    "PATH=/usr/local/bin:/usr/bin:/bin" "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" \
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland GSETTINGS_BACKEND=memory \
    "$portal" >"$workdir/portal.log" 2>&1 </dev/null &
portal_pid=$!
wait_for_session_bus_name org.freedesktop.portal.Desktop "$portal_pid" ||
    fixture_unavailable "xdg-desktop-portal did not come up: $(last_log_line portal)"

# The seat keyboard came up meanwhile.
wait_for_seat_keyboard "$seat_keyboard_pid" ||
    fixture_unavailable "no keyboard on mutter's seat: $(last_log_line seat-keyboard)"

export_wayland_session
export DBUS_SESSION_BUS_ADDRESS="$session_bus_address" XDG_CURRENT_DESKTOP=GNOME KOVA_FIXTURE_MUTTER=1
"$@"
status=$?
exit $status
