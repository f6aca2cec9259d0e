#!/bin/sh
# with-sway.sh COMMAND [ARGS...]
#
# Runs COMMAND beside a fresh headless sway (one 1280x800 output, no bar, no Xwayland,
# software rendering). sway offers zwp_virtual_keyboard_manager_v1 and
# zwlr_foreign_toplevel_manager_v1. Its seat has no input devices: no client gets the keyboard
# focus until some client adds a virtual keyboard (tests/wayland/WaylandRecording does). It runs as an unprivileged user (see
# wayland-fixture-common.sh) and is stopped by PID when COMMAND is done (TERM, KILL after 5 s).
#
# Exports to COMMAND: WAYLAND_DISPLAY (the socket's full path), SWAYSOCK (the IPC socket's
# full path, for swaymsg), XDG_SESSION_TYPE=wayland and KOVA_FIXTURE_SWAY=1; unsets DISPLAY.
# XDG_RUNTIME_DIR stays the caller's.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-sway
. "$(dirname "$0")/fixture-common.sh"
. "$(dirname "$0")/wayland-fixture-common.sh"

[ $# -gt 0 ] || { echo "usage: with-sway.sh COMMAND [ARGS...]" >&2; exit 2; }
prepare_wayland_fixture sway swaymsg timeout

# Nothing in it starts a program: no bar, no Xwayland.
cat >"$workdir/sway.conf" <<CONF
output HEADLESS-1 resolution 1280x800
xwayland disable
CONF
chmod 0644 "$workdir/sway.conf"

start_compositor WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "$(command -v sway)" -c "$workdir/sway.conf"
wait_for_socket 'wayland-[0-9]*' || fixture_unavailable "$(compositor_failure sway)"
compositor_socket=$found_socket
wait_for_socket 'sway-ipc.*.sock' || fixture_unavailable "$(compositor_failure "sway's IPC")"
ipc_socket=$found_socket
# sway answers on its IPC socket once its event loop runs, with the output in place.
timeout 5 swaymsg -s "$ipc_socket" -t get_version >/dev/null 2>&1 ||
    fixture_unavailable "$(compositor_failure "sway's IPC")"

export_wayland_session
export SWAYSOCK="$ipc_socket" KOVA_FIXTURE_SWAY=1
"$@"
status=$?
exit $status
