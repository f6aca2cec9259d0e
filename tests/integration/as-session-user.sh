#!/bin/sh
# as-session-user.sh COMMAND [ARGS...]
#
# Runs COMMAND as the user whose compositor serves $WAYLAND_DISPLAY, as a desktop's programs
# run as the user of their session. The fixtures run the compositor as an unprivileged user
# when they are run as root; KWin then reads the scripts it is handed with that user's
# rights, and the front-application source keeps its script readable by its own user only.
# COMMAND gets a fresh HOME and XDG_RUNTIME_DIR (0700, that user's) and the rest of the
# caller's environment. Run by anyone but root, or beside a root compositor, COMMAND runs as
# it is. Exit status: COMMAND's.
set -u

if [ "$(id -u)" -ne 0 ] || [ ! -S "${WAYLAND_DISPLAY:-}" ]; then
    exec "$@"
fi
user=$(stat -c %U "$WAYLAND_DISPLAY") || exit 1
if [ "$user" = root ]; then
    exec "$@"
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/as-session-user.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
mkdir -m 0700 "$home/runtime"
chown -R "$user:" "$home"
chmod 0700 "$home"
setpriv --reuid="$user" --regid="$user" --init-groups \
    env "HOME=$home" "XDG_RUNTIME_DIR=$home/runtime" "$@"
status=$?
exit $status
