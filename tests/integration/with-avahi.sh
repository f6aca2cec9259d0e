#!/bin/sh
# with-avahi.sh COMMAND [ARGS...]
#
# Runs COMMAND beside a private system message bus and an avahi-daemon that answers on the
# loopback interface only. Root only. Where the kernel allows it, everything runs in new mount,
# network and PID namespaces: the bus and the daemon then have their own /run/dbus and
# /run/avahi-daemon (no clash with a daemon of the machine), their own loopback interface (mDNS
# cannot reach anything else), and the kernel ends whatever is left when COMMAND is done.
# Without namespaces it runs on the machine itself, and only when no bus and no avahi-daemon
# run there already.
#
# Exports to COMMAND: KOVA_FIXTURE_AVAHI=1 and KOVA_AVAHI_CONF (the daemon's configuration, so
# a test can start the daemon again after stopping it).
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-avahi
. "$(dirname "$0")/fixture-common.sh"

[ $# -gt 0 ] || { echo "usage: with-avahi.sh COMMAND [ARGS...]" >&2; exit 2; }
[ "$(id -u)" = 0 ] || fixture_unavailable "needs root (it starts a system bus)"
for tool in dbus-daemon dbus-send avahi-daemon avahi-browse timeout ps date; do
    command -v "$tool" >/dev/null 2>&1 || fixture_unavailable "$tool is not installed"
done

namespaces_work() {
    unshare --mount --net --pid --fork --kill-child --mount-proc --propagation private true \
        >/dev/null 2>&1
}

system_bus_answers() {
    [ -S /run/dbus/system_bus_socket ] &&
        timeout 2 dbus-send --system --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetId >/dev/null 2>&1
}

avahi_runs() {
    [ -r /run/avahi-daemon/pid ] && kill -0 "$(cat /run/avahi-daemon/pid)" 2>/dev/null
}

if [ "${KOVA_AVAHI_INSIDE:-}" != namespaces ] && [ "${KOVA_AVAHI_INSIDE:-}" != machine ]; then
    if namespaces_work; then
        # --kill-child: if this script is killed, the namespace's first process dies with it,
        # and the kernel then ends every process in the namespace.
        KOVA_AVAHI_INSIDE=namespaces exec unshare --mount --net --pid --fork --kill-child \
            --mount-proc --propagation private "$0" "$@"
    fi
    if system_bus_answers || avahi_runs; then
        fixture_unavailable "no namespaces here, and a system bus or avahi-daemon already runs"
    fi
    KOVA_AVAHI_INSIDE=machine
fi
mode=$KOVA_AVAHI_INSIDE
unset KOVA_AVAHI_INSIDE

workdir=$(mktemp -d "${TMPDIR:-/tmp}/kova-avahi.XXXXXX") || fixture_unavailable "no temp dir"
dbus_pid=
avahi_pid=

stop_pid() {
    [ -n "$1" ] && kill "$1" 2>/dev/null && wait_gone "$1"
}

# A zombie counts as gone: its parent may not reap it before we are done.
alive() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    case $state in Z*) return 1 ;; esac
}

# Bounded: 50 x 0.1 s, then SIGKILL.
wait_gone() {
    tries=0
    while alive "$1" && [ "$tries" -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -KILL "$1" 2>/dev/null || true
}

cleanup() {
    # The daemon may have been restarted by a test: its pid file names the one now running.
    if [ -r /run/avahi-daemon/pid ]; then
        stop_pid "$(cat /run/avahi-daemon/pid 2>/dev/null)"
    fi
    stop_pid "$avahi_pid"
    stop_pid "$dbus_pid"
    if [ "$mode" = machine ]; then
        rm -f /run/dbus/pid /run/dbus/system_bus_socket /run/avahi-daemon/pid
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

if [ "$mode" = namespaces ]; then
    mkdir -p /run/dbus /run/avahi-daemon
    mount -t tmpfs -o mode=0755 kova-dbus /run/dbus || fixture_unavailable "cannot mount /run/dbus"
    mount -t tmpfs -o mode=0755 kova-avahi /run/avahi-daemon ||
        fixture_unavailable "cannot mount /run/avahi-daemon"
    ip link set lo up 2>/dev/null || fixture_unavailable "cannot bring up lo in the namespace"
fi

conf=$workdir/avahi-daemon.conf
cat >"$conf" <<'EOF'
[server]
allow-interfaces=lo
use-ipv4=yes
use-ipv6=no
ratelimit-interval-usec=1000000
ratelimit-burst=1000

[wide-area]
enable-wide-area=no

[publish]
publish-workstation=no
publish-hinfo=no
EOF

mkdir -p /run/dbus
rm -f /run/dbus/pid
dbus_pid=$(dbus-daemon --system --fork --print-pid) || fixture_unavailable "the system bus does not start"

avahi-daemon -f "$conf" --no-drop-root --no-chroot --no-rlimits >"$workdir/avahi.log" 2>&1 &
avahi_pid=$!

# Up to ~10 s; avahi-browse -t ends by itself once the daemon has answered.
deadline=$(($(date +%s) + 10))
until timeout 2 avahi-browse -at >/dev/null 2>&1; do
    if ! alive "$avahi_pid" || [ "$(date +%s)" -ge $deadline ]; then
        reason=$(tail -n 1 "$workdir/avahi.log" 2>/dev/null)
        fixture_unavailable "avahi-daemon did not come up${reason:+: $reason}"
    fi
    sleep 0.25
done

export KOVA_FIXTURE_AVAHI=1 KOVA_AVAHI_CONF="$conf"
"$@"
status=$?
exit $status
