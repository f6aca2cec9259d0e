# Sourced by the scripts beside it, inside with-xvfb.sh: a window manager (openbox) and a
# system tray (trayer) on the display, the companion's tray and panel (kova-desktop-tray serve)
# in it, and ways to read the state it prints and to click with xdotool. Every process started
# here is stopped by its PID in stop_desktop.

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/kova-desktop.XXXXXX") || exit 1
openbox_pid=
trayer_pid=
serve_pid=

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

stop_pid() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

stop_desktop() {
    stop_pid "$serve_pid"
    stop_pid "$trayer_pid"
    stop_pid "$openbox_pid"
    rm -rf "$session_dir"
}

# Waits up to $2 tenths of a second for the shell command $1 to succeed.
wait_until() {
    tries=0
    until eval "$1"; do
        [ "$tries" -lt "$2" ] || return 1
        sleep 0.1
        tries=$((tries + 1))
    done
}

# No D-Bus session: Qt's tray icon is an XEmbed window in trayer, and no notification daemon
# answers (notices fall back to Qt's balloon).
start_window_manager() {
    unset DBUS_SESSION_BUS_ADDRESS
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_until 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window' 50 ||
        fail "openbox did not start"
}

# start_tray RRGGBB: trayer at the top right, the given colour (fully tinted, no transparency).
start_tray() {
    stop_pid "$trayer_pid"
    trayer --edge top --align right --SetDockType true --transparent true --alpha 0 \
        --tint "0x$1" --height 28 --widthtype request >"$session_dir/trayer.log" 2>&1 &
    trayer_pid=$!
    wait_until 'xprop -root 2>/dev/null | grep -q "_NET_SYSTEM_TRAY_S"; xdotool search --class trayer >/dev/null 2>&1' 50 ||
        fail "trayer did not start"
}

# start_companion BUILD_DIR light|dark: in a scratch home of its own.
start_companion() {
    stop_pid "$serve_pid"
    home="$session_dir/home-$2"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/runtime"
    chmod 700 "$home/runtime"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime" \
        "$1/tools/desktop-screenshot/kova-desktop-tray" serve "$2" \
        >"$session_dir/serve.out" 2>"$session_dir/serve.err" &
    serve_pid=$!
    wait_until '[ "$(field icon)" != "" ] && [ "$(field icon | cut -d, -f3)" != 0 ]' 100 ||
        fail "the tray icon did not show: $(cat "$session_dir/serve.err")"
}

# field NAME: NAME's value in the companion's latest state line.
field() {
    tail -n 1 "$session_dir/serve.out" 2>/dev/null | tr ' ' '\n' | sed -n "s/^$1=//p"
}

# click_at X,Y
click_at() {
    xdotool mousemove "${1%,*}" "${1#*,}" click 1
}

# The tray icon's centre, X,Y.
icon_centre() {
    icon=$(field icon)
    x=${icon%%,*}
    rest=${icon#*,}
    y=${rest%%,*}
    rest=${rest#*,}
    w=${rest%%,*}
    h=${rest#*,}
    echo "$((x + w / 2)),$((y + h / 2))"
}

# Clicks the tray icon until the panel is open, up to three times; counts in icon_clicks_lost
# the clicks that did not open it.
icon_clicks_lost=0
open_panel() {
    clicks=0
    while [ "$(field panel)" = hidden ]; do
        [ "$clicks" -lt 3 ] || return 1
        [ "$clicks" -eq 0 ] || icon_clicks_lost=$((icon_clicks_lost + 1))
        click_at "$(icon_centre)"
        wait_until '[ "$(field panel)" != hidden ]' 15
        clicks=$((clicks + 1))
    done
}
