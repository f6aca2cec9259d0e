#!/bin/sh
# with-secret-service.sh COMMAND [ARGS...]
#
# Runs COMMAND in a private D-Bus session with gnome-keyring-daemon serving the Secret Service,
# its login keyring unlocked. Fresh XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
# XDG_RUNTIME_DIR (0700) in a temporary directory, so no keyring of the user is touched; the
# keyring daemon is stopped by PID, and the session bus (without service activation, so no
# second keyring daemon is ever started behind our back) ends with dbus-run-session.
#
# Exports to COMMAND: KOVA_FIXTURE_SECRET_SERVICE=1.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-secret-service
. "$(dirname "$0")/fixture-common.sh"

[ $# -gt 0 ] || { echo "usage: with-secret-service.sh COMMAND [ARGS...]" >&2; exit 2; }

if [ "${KOVA_SECRET_SERVICE_INSIDE:-}" != 1 ]; then
    for tool in dbus-run-session gnome-keyring-daemon secret-tool timeout ps date; do
        command -v "$tool" >/dev/null 2>&1 || fixture_unavailable "$tool is not installed"
    done
    workdir=$(mktemp -d "${TMPDIR:-/tmp}/kova-keyring.XXXXXX") || fixture_unavailable "no temp dir"
    trap 'rm -rf "$workdir"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    mkdir -m 0700 "$workdir/data" "$workdir/config" "$workdir/cache" "$workdir/runtime"
    export XDG_DATA_HOME="$workdir/data" XDG_CONFIG_HOME="$workdir/config"
    export XDG_CACHE_HOME="$workdir/cache" XDG_RUNTIME_DIR="$workdir/runtime"
    # No desktop settings from outside may steer the keychain library to another backend.
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION \
        QTKEYCHAIN_BACKEND
    # The standard session bus minus service activation: nothing but the daemon started below
    # can own the Secret Service name.
    cat >"$workdir/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$workdir/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    KOVA_SECRET_SERVICE_INSIDE=1 dbus-run-session --config-file="$workdir/session.conf" -- \
        "$0" "$@"
    exit $?
fi

# Inside the session bus from here on.
keyring_pid=

# A zombie counts as gone: its parent may not reap it before we are done.
alive() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    case $state in Z*) return 1 ;; esac
}

cleanup() {
    if [ -n "$keyring_pid" ]; then
        kill "$keyring_pid" 2>/dev/null
        tries=0
        while alive "$keyring_pid" && [ "$tries" -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill -KILL "$keyring_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

printf pass | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
keyring_pid=$!

# Ready when a real item goes in and comes out again. Up to ~10 s.
ready() {
    printf probe | timeout 2 secret-tool store --label=kova-fixture kova-fixture probe \
        >/dev/null 2>&1 &&
        [ "$(timeout 2 secret-tool lookup kova-fixture probe 2>/dev/null)" = probe ] &&
        timeout 2 secret-tool clear kova-fixture probe >/dev/null 2>&1
}
deadline=$(($(date +%s) + 10))
until ready; do
    if ! alive "$keyring_pid" || [ "$(date +%s)" -ge $deadline ]; then
        reason=$(tail -n 1 "$XDG_RUNTIME_DIR/keyring.log" 2>/dev/null)
        fixture_unavailable "gnome-keyring-daemon did not come up${reason:+: $reason}"
    fi
    sleep 0.25
done

export KOVA_FIXTURE_SECRET_SERVICE=1
unset KOVA_SECRET_SERVICE_INSIDE
"$@"
status=$?
exit $status
