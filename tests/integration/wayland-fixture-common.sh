# Sourced by with-sway.sh, with-weston.sh, with-mutter.sh and with-kwin.sh after
# fixture-common.sh.
#
# Wayland compositors refuse to run as root. Run as root, the fixture runs its compositor as
# the unprivileged user kovawayland (created when missing); run as anyone else, as that user.
# The compositor gets a clean environment: a fresh HOME and XDG_CONFIG_HOME (so no config of a
# former run is read) and its own XDG_RUNTIME_DIR (0700, owned by that user) in a temp dir
# that the user may traverse. Clients reach its socket by the full path in WAYLAND_DISPLAY,
# which root may open in the other user's folder; the caller's XDG_RUNTIME_DIR is untouched.

wayland_user=kovawayland
workdir=
runtime=
compositor_pid=
compositor_socket=
found_socket=

# A zombie counts as gone: its parent may not reap it before we are done.
alive() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    case $state in Z*) return 1 ;; esac
}

# Stops the processes "$@" (empty ones skipped) together: TERM, KILL to those left after 5 s.
stop_processes() {
    for pid in "$@"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null
    done
    tries=0
    while [ "$tries" -lt 250 ]; do
        left=
        for pid in "$@"; do
            if [ -n "$pid" ] && alive "$pid"; then
                left=$pid
            fi
        done
        [ -n "$left" ] || return 0
        sleep 0.02
        tries=$((tries + 1))
    done
    for pid in "$@"; do
        if [ -n "$pid" ] && alive "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
}

stop_compositor() {
    stop_processes "$compositor_pid"
    compositor_pid=
}

wayland_cleanup() {
    stop_compositor
    [ -z "$workdir" ] || rm -rf "$workdir"
}

# Creates the user when missing. Another fixture may be creating it at the same moment (and
# hold the lock of /etc/passwd): then it is there a moment later.
ensure_wayland_user() {
    tries=0
    until id -u "$wayland_user" >/dev/null 2>&1; do
        [ "$tries" -lt 5 ] || return 1
        useradd -m "$wayland_user" >/dev/null 2>&1 || sleep 0.2
        tries=$((tries + 1))
    done
}

# Runs "$@" as the compositor's user with nothing of our environment but what follows. It
# replaces the shell it runs in: call it in a subshell or in the background, where $! is
# then the compositor's own PID.
exec_as_wayland_user() {
    set -- env -i "HOME=$workdir/home" "XDG_CONFIG_HOME=$workdir/home/.config" \
        "XDG_RUNTIME_DIR=$runtime" "PATH=/usr/local/bin:/usr/bin:/bin" "$@"
    if [ "$(id -u)" -eq 0 ]; then
        set -- setpriv --reuid="$wayland_user" --regid="$wayland_user" --init-groups "$@"
    fi
    exec "$@"
}

# Checks the tools, makes the temp dir (workdir) with home/ and runtime/ for the user, and
# sets the traps that stop the compositor and remove the dir.
prepare_wayland_fixture() {
    for tool in "$@" env id ps date mktemp; do
        command -v "$tool" >/dev/null 2>&1 || fixture_unavailable "$tool is not installed"
    done
    if [ "$(id -u)" -eq 0 ]; then
        for tool in setpriv useradd; do
            command -v "$tool" >/dev/null 2>&1 || fixture_unavailable "$tool is not installed"
        done
        ensure_wayland_user || fixture_unavailable "cannot create the user $wayland_user"
    else
        wayland_user=$(id -un)
    fi
    trap wayland_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM HUP
    workdir=$(mktemp -d "${TMPDIR:-/tmp}/$fixture_name.XXXXXX") || fixture_unavailable "no temp dir"
    chmod 0711 "$workdir"
    runtime="$workdir/runtime"
    mkdir -m 0700 "$runtime" "$workdir/home"
    if [ "$(id -u)" -eq 0 ]; then
        chown "$wayland_user:" "$runtime" "$workdir/home"
    fi
    (exec_as_wayland_user test -w "$runtime") ||
        fixture_unavailable "$wayland_user cannot reach $runtime (is ${TMPDIR:-/tmp} traversable?)"
}

# Starts "$@" as the compositor's user in the background, its output in
# $workdir/compositor.log.
start_compositor() {
    exec_as_wayland_user "$@" >"$workdir/compositor.log" 2>&1 </dev/null &
    compositor_pid=$!
}

# Waits (up to ~10 s) for a socket named by the glob $1 in the runtime dir; sets
# found_socket to its full path. False when the compositor ended or took too long.
wait_for_socket() {
    deadline=$(($(date +%s) + 10))
    while :; do
        for candidate in "$runtime"/$1; do
            if [ -S "$candidate" ]; then
                found_socket=$candidate
                return 0
            fi
        done
        if ! alive "$compositor_pid" || [ "$(date +%s)" -ge $deadline ]; then
            return 1
        fi
        sleep 0.02
    done
}

# The reason given when the compositor did not come up: the last line it printed.
compositor_failure() {
    last=$(tail -n 1 "$workdir/compositor.log" 2>/dev/null)
    echo "$1 did not come up${last:+: $last}"
}

# The environment of a Wayland session on the compositor, and no way back to X11.
export_wayland_session() {
    unset DISPLAY WAYLAND_SOCKET
    export WAYLAND_DISPLAY="$compositor_socket" XDG_SESSION_TYPE=wayland
}

# A session bus for the fixtures that run a desktop's services (with-mutter.sh, with-kwin.sh,
# with-gnome-shell.sh): the user's, which root may join too (a portal tells callers apart by
# their credentials, not by who may connect). Its service folder is empty: nothing is started
# on demand behind our back, so everything that runs is stopped by its PID. Sets
# session_bus_address and session_bus_pid; false when the bus did not come up.
session_bus_address=
session_bus_pid=
start_session_bus() {
    session_bus_address="unix:path=$runtime/bus"
    mkdir -m 0755 "$workdir/services"
    cat >"$workdir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$session_bus_address</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$workdir/services</servicedir>
  <policy context="default">
    <allow user="root"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    chmod 0644 "$workdir/bus.conf"
    (exec_as_wayland_user dbus-daemon --config-file="$workdir/bus.conf" --nofork --nopidfile) \
        >"$workdir/bus.log" 2>&1 </dev/null &
    session_bus_pid=$!
    wait_for_session_bus_name org.freedesktop.DBus "$session_bus_pid"
}

# True once NAME has an owner on the session bus; false when process $2 ended or ~10 s passed.
wait_for_session_bus_name() {
    deadline=$(($(date +%s) + 10))
    until DBUS_SESSION_BUS_ADDRESS=$session_bus_address gdbus call --session --timeout 2 \
        --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true; do
        if ! alive "$2" || [ "$(date +%s)" -ge $deadline ]; then
            return 1
        fi
        sleep 0.02
    done
}

# True once kova_mutter_seat_keyboard (process $1) says in $workdir/seat-keyboard.log that it
# holds a keyboard on the seat; false when it ended or ~10 s passed.
wait_for_seat_keyboard() {
    tries=0
    until grep -q holding "$workdir/seat-keyboard.log"; do
        if ! alive "$1" || [ "$tries" -ge 500 ]; then
            return 1
        fi
        sleep 0.02
        tries=$((tries + 1))
    done
}

# The last line that $workdir/$1.log holds, for the reason of a failure.
last_log_line() {
    tail -n 1 "$workdir/$1.log" 2>/dev/null
}
