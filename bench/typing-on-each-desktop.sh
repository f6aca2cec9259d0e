#!/bin/sh
# typing-on-each-desktop.sh BUILD_DIR [ARGS...]
#
# Runs kova_typing_bench on X11 (a fresh Xvfb) and then on Wayland (a fresh headless sway),
# with the same ARGS (--load, --mixed-rounds N, ...), so that the two figures come from the
# same machine in the same minutes. Exit status 1 when either lost or changed a character.
set -u
here=$(dirname "$0")
[ $# -ge 1 ] || { echo "usage: typing-on-each-desktop.sh BUILD_DIR [ARGS...]" >&2; exit 2; }
bench="$1/bench/kova_typing_bench"
shift
status=0
"$here/../tests/integration/with-xvfb.sh" "$bench" --desktop x11 "$@" || status=1
"$here/../tests/integration/with-sway.sh" "$bench" --desktop wayland "$@" || status=1
exit $status
