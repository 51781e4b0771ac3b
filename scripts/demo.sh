#!/bin/sh
# The device's start-up loop (device/start.sh) with the installed programs on a
# 600x800 screen, the size of the device.
#
#   scripts/demo.sh [--tour] [--build DIR]
#
# With a desktop (DISPLAY set) it runs in a nested X server window (Xephyr): the mouse
# is the finger, and Power off or the emergency exit ends the demo. Without a display,
# or with --tour, it runs headless under Xvfb as a scripted tour tapped by xdotool:
# menu, terminal (uname -a typed on the keys and run, its output, Exit), menu, viewer
# (a page on, the button bar, zoom, close), menu, Power off. Every screen of the tour
# is saved as a PNG in build/demo/, every record that start.sh read is printed, and it
# ends by itself. Nothing is ever powered off or suspended: stand-ins take the place
# of the device's power-off command and suspend hook.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
tour=no
[ -n "${DISPLAY:-}" ] || tour=yes
while [ $# -gt 0 ]; do
    case "$1" in
        --tour) tour=yes ;;
        --build) build=$2; shift ;;
        *) echo "usage: scripts/demo.sh [--tour] [--build DIR]" >&2; exit 2 ;;
    esac
    shift
done
build=$(cd "$build" && pwd)

say() { printf 'demo: %s\n' "$*"; }
fail() { printf 'demo: %s\n' "$*" >&2; exit 1; }

tools="$build/tools"
missing() {
    for program in "$build/menu/vornmenu" "$build/terminal/vnterminal" \
            "$build/message/vornmessage" "$tools/screengrab" "$tools/tappoints-menu" \
            "$tools/tappoints-terminal" "$tools/tappoints-viewer"; do
        [ -x "$program" ] || { echo "$program"; return 0; }
    done
    return 1
}
# A build directory configured before the demo's tools existed needs configuring again.
if missing > /dev/null; then
    cmake -S "$top" -B "$build" > /dev/null && cmake --build "$build" --parallel "$(nproc)" > /dev/null
    if program=$(missing); then
        fail "$program is not built"
    fi
fi

# The application directory as it is installed, and a scratch directory beside it for
# the X server, the stand-ins and the records.
app="$build/demo-app"
work="$build/demo-run"
shots="$build/demo"
rm -rf "$app" "$work" "$shots"
mkdir -p "$work/runtime" "$shots"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
cmake --install "$build" --prefix "$app" >/dev/null

cat > "$work/poweroff" <<'EOF'
#!/bin/sh
echo "demo: here the device would power off" >&2
touch "$(dirname "$0")/powered-off"
EOF
cat > "$app/onstart/suspend.sh" <<'EOF'
#!/bin/sh
# The demo's stand-in for the device's suspend hook: the menu waits for it a while.
sleep 3
EOF
chmod +x "$work/poweroff" "$app/onstart/suspend.sh"
export vornPowerOff="$work/poweroff"

# The nested server of the interactive demo, or the private one of the tour. Both
# pick a free display number themselves.
server_pid=""
wm_pid=""
loop_pid=""
cleanup() {
    for pid in "$loop_pid" "$wm_pid" "$server_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || :
    done
    for pid in "$loop_pid" "$wm_pid" "$server_pid"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || :
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_server() {
    "$@" -displayfd 3 -nolisten tcp -noreset 3> "$work/display" 2> "$work/server.log" &
    server_pid=$!
    i=0
    until [ -s "$work/display" ]; do
        i=$((i + 1))
        [ "$i" -le 100 ] && kill -0 "$server_pid" 2>/dev/null || fail "$1 does not start (see $work/server.log)"
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    # The window manager makes the programs' windows full-screen.
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    wm_pid=$!
    i=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        i=$((i + 1))
        [ "$i" -le 100 ] || fail "openbox does not start (see $work/openbox.log)"
        sleep 0.1
    done
}

if [ "$tour" = no ]; then
    command -v Xephyr >/dev/null 2>&1 || "$top/scripts/setup.sh" xserver-xephyr
    start_server Xephyr -screen 600x800 -title "vorn device 600x800" -no-host-grab
    say "the device's screen is the window \"vorn device 600x800\"; the mouse is the finger."
    say "Power off (nothing is switched off) or the emergency exit ends the demo."
    say "records read by start.sh, one a line:"
    "$app/start.sh" &
    loop_pid=$!
    # Closing the window ends the server; the loop would then go on without a screen.
    while kill -0 "$loop_pid" 2>/dev/null; do
        if ! kill -0 "$server_pid" 2>/dev/null; then
            say "the device window was closed"
            exit 0
        fi
        sleep 0.5
    done
    wait "$loop_pid" || :
    loop_pid=""
    exit 0
fi

# --- The headless tour -------------------------------------------------------------
unset vornmenuSleepAfter
start_server Xvfb -screen 0 600x800x24

# Where to tap, read from the programs' own windows built at this screen size (the
# menu with start.sh's arguments, one a line).
{
    (IFS='
'; "$tools/tappoints-menu" $("$top/scripts/menu-arguments.sh"))
    "$tools/tappoints-terminal"
    "$tools/tappoints-viewer"
} > "$work/points" 2>> "$work/tools.log" || fail "no tap points (see $work/tools.log)"

tap() {
    point=$(awk -F '\t' -v name="$1" '$1 == name { print $2, $3 }' "$work/points")
    [ -n "$point" ] || fail "no tap point for \"$1\""
    # shellcheck disable=SC2086
    xdotool mousemove --sync $point click 1
    sleep "${2:-0.6}"
}

shot=0
screenshot() {
    shot=$((shot + 1))
    file=$(printf '%s/%02d-%s.png' "$shots" "$shot" "$1")
    "$tools/screengrab" "$file" 2>> "$work/tools.log" || fail "cannot grab the screen"
    say "screen $(basename "$file")"
}

# Waits until the program's window covers the screen, then for its first paint.
wait_window() {
    i=0
    while :; do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | tr '\n' ' ')
            case "$geometry" in
                *"X=0 Y=0 WIDTH=600 HEIGHT=800 "*) sleep 0.8; return 0 ;;
            esac
        done
        kill -0 "$loop_pid" 2>/dev/null || fail "start.sh ended while waiting for $1"
        i=$((i + 1))
        [ "$i" -le 200 ] || fail "no full-screen window $1 within 20 seconds"
        sleep 0.1
    done
}

records=0
wait_record() {
    i=0
    while [ "$(wc -l < "$work/records")" -le "$records" ]; do
        i=$((i + 1))
        [ "$i" -le 200 ] || fail "start.sh read no record within 20 seconds"
        sleep 0.1
    done
    records=$((records + 1))
    say "record $records read by start.sh: \"$(sed -n "${records}p" "$work/records")\""
}

"$app/start.sh" > "$work/records" 2> "$work/start.log" &
loop_pid=$!

wait_window VornMenu
screenshot menu
tap "row:Terminal"
wait_record

wait_window VNTerminal
screenshot terminal
# A command whose output fits the page together with "stderr:" and "finished".
for key in u n a m e " " - a; do
    tap "key:$key" 0.3
done
screenshot terminal-typed
tap "key:Enter" 1.5
screenshot terminal-output
tap pushButton
tap "key:Exit"

wait_window VornMenu
screenshot menu
tap "row:Reading"
wait_record

wait_window VornMessage
screenshot viewer
tap right
screenshot viewer-next-page
tap middle
screenshot viewer-bar
tap pushButtonZoomIn
tap pushButtonZoomIn
screenshot viewer-zoomed
tap pushButtonClose

wait_window VornMenu
screenshot menu
tap "row:Power off"
wait_record

i=0
while kill -0 "$loop_pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 100 ] || fail "start.sh does not end after Power off"
    sleep 0.1
done
wait "$loop_pid" || fail "start.sh failed (see $work/start.log)"
loop_pid=""
[ -e "$work/powered-off" ] || fail "start.sh did not run the power-off command"
say "start.sh ran the power-off command (a stand-in) and ended"

say "records in order: $(tr '\n' ' ' < "$work/records" | sed 's/ $//')"
say "$shot screens saved in $shots"
