#!/bin/sh
# with-xvfb.sh COMMAND [ARGS...]
#
# Runs COMMAND with DISPLAY set to a fresh Xvfb (1280x800, 24 bits, no TCP, no reset when the
# last client leaves) on the first free display number from 90 up. Works for root and other
# users. Xvfb is stopped by PID when COMMAND is done.
#
# Exports to COMMAND: DISPLAY and KOVA_FIXTURE_XVFB=1.
# Exit status: COMMAND's; 77 (skipped) when the fixture cannot start; under CI=true 1 instead of
# 77, with a one-line reason.
set -u

fixture_name=with-xvfb
. "$(dirname "$0")/fixture-common.sh"

[ $# -gt 0 ] || { echo "usage: with-xvfb.sh COMMAND [ARGS...]" >&2; exit 2; }
for tool in Xvfb xdpyinfo timeout ps date; do
    command -v "$tool" >/dev/null 2>&1 || fixture_unavailable "$tool is not installed"
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/kova-xvfb.XXXXXX") || fixture_unavailable "no temp dir"
xvfb_pid=

# A zombie counts as gone: its parent may not reap it before we are done.
alive() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    case $state in Z*) return 1 ;; esac
}

stop_xvfb() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null
    tries=0
    while alive "$xvfb_pid" && [ "$tries" -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

cleanup() {
    stop_xvfb
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Starts Xvfb on :$1; true once it accepts clients. Xvfb writes the display number to
# -displayfd when it is ready; on a display in use it ends at once.
start_xvfb() {
    : >"$workdir/displayfd"
    Xvfb ":$1" -screen 0 1280x800x24 -nolisten tcp -noreset -displayfd 3 \
        3>"$workdir/displayfd" >"$workdir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Up to ~10 s.
    deadline=$(($(date +%s) + 10))
    until [ -s "$workdir/displayfd" ]; do
        if ! alive "$xvfb_pid" || [ "$(date +%s)" -ge $deadline ]; then
            stop_xvfb
            return 1
        fi
        sleep 0.05
    done
    timeout 5 xdpyinfo -display ":$1" >/dev/null 2>&1 || { stop_xvfb; return 1; }
}

display=
number=90
while [ "$number" -lt 110 ]; do
    if start_xvfb "$number"; then
        display=":$number"
        break
    fi
    number=$((number + 1))
done
if [ -z "$display" ]; then
    reason=$(tail -n 1 "$workdir/xvfb.log" 2>/dev/null)
    fixture_unavailable "Xvfb did not come up on :90 to :109${reason:+: $reason}"
fi

export DISPLAY="$display" KOVA_FIXTURE_XVFB=1
"$@"
status=$?
exit $status
