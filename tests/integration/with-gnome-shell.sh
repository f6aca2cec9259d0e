#!/bin/sh
# with-gnome-shell.sh --seat-keyboard PROGRAM [--shell-data DIR] COMMAND [ARGS...]
#
# Runs COMMAND in a fresh headless GNOME Shell session (Wayland only, one 1280x800 virtual
# monitor, animations off) with the companion's GNOME Shell extension from the source tree
# (data/gnome-shell/) installed as a system extension and enabled, on a private session bus
# that COMMAND reaches too. The bus and the shell run as an unprivileged user (see
# wayland-fixture-common.sh); all are stopped by PID when COMMAND is done (TERM, KILL after
# 5 s).
#
# The shell runs without systemd's login manager (in a mount namespace of its own that hides
# /run/systemd, so it takes its dummy one, which needs root to set up) and with a private bus
# in place of the system bus (none runs here). Like plain mutter, its headless seat has a
# keyboard only while some virtual input device exists, and without one no window gets the
# keyboard focus: PROGRAM (kova_mutter_seat_keyboard, from the build;
# ${KOVA_WITH_GNOME_SHELL} in CMake names both) holds one for the whole run.
#
# With --shell-data, the shell also reads the data folder DIR (before the system's): desktop
# files in DIR/applications name the applications of its windows.
#
# Exports to COMMAND: WAYLAND_DISPLAY (the socket's full path), DBUS_SESSION_BUS_ADDRESS,
# XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=GNOME and KOVA_FIXTURE_GNOME_SHELL=1; unsets
# DISPLAY. XDG_RUNTIME_DIR stays the caller's.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-gnome-shell
. "$(dirname "$0")/fixture-common.sh"
. "$(dirname "$0")/wayland-fixture-common.sh"

usage() {
    echo "usage: with-gnome-shell.sh --seat-keyboard PROGRAM [--shell-data DIR]" \
        "COMMAND [ARGS...]" >&2
    exit 2
}
if [ "${1:-}" != --seat-keyboard ] || [ $# -lt 3 ]; then
    usage
fi
seat_keyboard=$2
shift 2
shell_data=
if [ "$1" = --shell-data ]; then
    [ $# -ge 3 ] || usage
    shell_data=$(cd "$2" && pwd) || usage
    shift 2
fi
extension_uuid=kovahub-front-app@kovahub.local
extension_source="$(cd "$(dirname "$0")/../.." && pwd)/data/gnome-shell/$extension_uuid"
[ -x "$seat_keyboard" ] || fixture_unavailable "$seat_keyboard is not built"
[ -f "$extension_source/metadata.json" ] || fixture_unavailable "no extension at $extension_source"
prepare_wayland_fixture gnome-shell dbus-daemon gdbus unshare mount sed cp
[ "$(id -u)" -eq 0 ] || [ ! -d /run/systemd/system ] ||
    fixture_unavailable "hiding systemd's login manager from the shell needs root"

system_bus_pid=
seat_keyboard_pid=
# The buses go last, so that nobody logs their loss.
gnome_shell_cleanup() {
    stop_processes "$seat_keyboard_pid" "$compositor_pid"
    compositor_pid=
    wayland_cleanup
    stop_processes "$session_bus_pid" "$system_bus_pid"
}
trap gnome_shell_cleanup EXIT

start_session_bus || fixture_unavailable "the session bus did not come up: $(last_log_line bus)"
system_bus_address="unix:path=$runtime/system-bus"
sed "s|<listen>.*</listen>|<listen>$system_bus_address</listen>|" "$workdir/bus.conf" \
    >"$workdir/system-bus.conf"
chmod 0644 "$workdir/system-bus.conf"
(exec_as_wayland_user dbus-daemon --config-file="$workdir/system-bus.conf" --nofork \
    --nopidfile) >"$workdir/system-bus.log" 2>&1 </dev/null &
system_bus_pid=$!

# The extension as a system one: the shell looks for them in gnome-shell/extensions/ under
# $XDG_DATA_DIRS. Enabled ones come from the settings, here a key file instead of dconf
# (which does not run here); no welcome dialog, no animations.
data="$workdir/data"
mkdir -p "$data/gnome-shell/extensions"
cp -R "$extension_source" "$data/gnome-shell/extensions/" ||
    fixture_unavailable "cannot copy the extension"
chmod -R a+rX "$data"
settings="$workdir/home/.config/glib-2.0/settings"
mkdir -p "$settings"
cat >"$settings/keyfile" <<SETTINGS
[org/gnome/shell]
enabled-extensions=['$extension_uuid']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
SETTINGS
[ "$(id -u)" -ne 0 ] || chown -R "$wayland_user:" "$workdir/home/.config"
mkdir -m 0755 "$workdir/no-systemd"

# The shell in a mount namespace where /run/systemd is an empty folder (a machine without it
# needs nothing hidden), with the user's
# environment plus the buses, the display, the settings and the extension. unshare and sh
# exec, so $! is the shell's own PID.
start_gnome_shell() {
    (
        set -- env -i "HOME=$workdir/home" "XDG_CONFIG_HOME=$workdir/home/.config" \
            "XDG_RUNTIME_DIR=$runtime" "PATH=/usr/local/bin:/usr/bin:/bin" \
            "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" \
            "DBUS_SYSTEM_BUS_ADDRESS=$system_bus_address" XDG_CURRENT_DESKTOP=GNOME \
            XDG_SESSION_TYPE=wayland GSETTINGS_BACKEND=keyfile \
            "XDG_DATA_DIRS=$data:${shell_data:+$shell_data:}/usr/local/share:/usr/share" \
            GTK_A11Y=none NO_AT_BRIDGE=1 "$@"
        if [ "$(id -u)" -eq 0 ]; then
            set -- setpriv --reuid="$wayland_user" --regid="$wayland_user" --init-groups "$@"
            # shellcheck disable=SC2016 # $0 and $@ are the inner shell's
            exec unshare --mount --propagation private \
                sh -c '{ [ ! -d /run/systemd ] || mount --bind "$0" /run/systemd; } && exec "$@"' \
                "$workdir/no-systemd" "$@"
        fi
        exec "$@"
    ) >"$workdir/compositor.log" 2>&1 </dev/null &
    compositor_pid=$!
}

# True once the shell exports the extension's object; false when it ended or ~10 s passed.
wait_for_extension() {
    deadline=$(($(date +%s) + 10))
    until DBUS_SESSION_BUS_ADDRESS=$session_bus_address gdbus introspect --session \
        --dest org.gnome.Shell --object-path /io/kovahub/FrontApplication 2>/dev/null |
        grep -q io.kovahub.FrontApplication; do
        if ! alive "$compositor_pid" || [ "$(date +%s)" -ge $deadline ]; then
            return 1
        fi
        sleep 0.05
    done
}

# The shell's property OverviewActive, "true" or "false"; empty when the shell does not answer.
overview_active() {
    DBUS_SESSION_BUS_ADDRESS=$session_bus_address gdbus call --session --timeout 2 \
        --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null |
        sed -n 's/^(<\(true\|false\)>,)$/\1/p'
}

# The shell opens the overview once it has started, and in the overview no window gets the
# focus: wait for it (~5 s at most) and close it, as a user would.
close_startup_overview() {
    tries=0
    until [ "$(overview_active)" = true ] || [ "$tries" -ge 250 ]; do
        alive "$compositor_pid" || return 1
        sleep 0.02
        tries=$((tries + 1))
    done
    DBUS_SESSION_BUS_ADDRESS=$session_bus_address gdbus call --session --timeout 2 \
        --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' \
        >/dev/null 2>&1 || return 1
    tries=0
    until [ "$(overview_active)" = false ]; do
        [ "$tries" -lt 250 ] || return 1
        sleep 0.02
        tries=$((tries + 1))
    done
}

start_gnome_shell "$(command -v gnome-shell)" --headless --wayland --no-x11 \
    --virtual-monitor 1280x800 --wayland-display wayland-kova
wait_for_socket wayland-kova || fixture_unavailable "$(compositor_failure gnome-shell)"
compositor_socket=$found_socket
wait_for_session_bus_name org.gnome.Shell "$compositor_pid" ||
    fixture_unavailable "$(compositor_failure "gnome-shell's D-Bus interface")"
wait_for_extension || fixture_unavailable "$(compositor_failure "the extension")"
wait_for_session_bus_name org.gnome.Mutter.RemoteDesktop "$compositor_pid" ||
    fixture_unavailable "$(compositor_failure "gnome-shell's RemoteDesktop")"
close_startup_overview || fixture_unavailable "$(compositor_failure "the shell's overview")"

: >"$workdir/seat-keyboard.log"
(exec_as_wayland_user "DBUS_SESSION_BUS_ADDRESS=$session_bus_address" "$seat_keyboard") \
    >>"$workdir/seat-keyboard.log" 2>&1 </dev/null &
seat_keyboard_pid=$!
wait_for_seat_keyboard "$seat_keyboard_pid" ||
    fixture_unavailable "no keyboard on the shell's seat: $(last_log_line seat-keyboard)"

export_wayland_session
export DBUS_SESSION_BUS_ADDRESS="$session_bus_address" XDG_CURRENT_DESKTOP=GNOME \
    KOVA_FIXTURE_GNOME_SHELL=1
"$@"
status=$?
exit $status
