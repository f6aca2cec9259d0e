#!/bin/sh
# with-weston.sh COMMAND [ARGS...]
#
# Runs COMMAND beside a fresh headless weston (kiosk shell, no input method, no test modules):
# a compositor that offers no zwp_virtual_keyboard_manager_v1 (nor foreign toplevels). Its
# headless backend has no seat at all (no wl_seat global), so no client there gets keys;
# `kova_wayland_recorder --list-globals` works. It runs as an unprivileged user (see
# wayland-fixture-common.sh) and is stopped by PID when COMMAND is done (TERM, KILL after 5 s).
#
# Exports to COMMAND: WAYLAND_DISPLAY (the socket's full path), XDG_SESSION_TYPE=wayland and
# KOVA_FIXTURE_WESTON=1; unsets DISPLAY. XDG_RUNTIME_DIR stays the caller's.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-weston
. "$(dirname "$0")/fixture-common.sh"
. "$(dirname "$0")/wayland-fixture-common.sh"

[ $# -gt 0 ] || { echo "usage: with-weston.sh COMMAND [ARGS...]" >&2; exit 2; }
prepare_wayland_fixture weston

# The kiosk shell needs no helper client (the desktop shell starts weston-desktop-shell); an
# empty input-method path keeps weston from starting weston-keyboard.
cat >"$workdir/weston.ini" <<CONF
[core]
shell=kiosk-shell.so

[input-method]
path=
CONF
chmod 0644 "$workdir/weston.ini"

start_compositor "$(command -v weston)" --config="$workdir/weston.ini" --backend=headless-backend.so \
    --socket=wayland-kova --width=1280 --height=800
# weston listens once its shell is loaded; a client's first roundtrip is answered as soon as
# its event loop runs.
wait_for_socket wayland-kova || fixture_unavailable "$(compositor_failure weston)"
compositor_socket=$found_socket

export_wayland_session
export KOVA_FIXTURE_WESTON=1
"$@"
status=$?
exit $status
