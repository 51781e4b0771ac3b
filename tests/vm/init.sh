#!/bin/busybox sh
# The first process of the test machine: a root of the C library, a static busybox,
# the bundle in /opt/vorn and the cases of the host in /vm (those of the file that
# vorncases= names on the kernel's command line). It loads the framebuffer's driver
# and uinput, and for each case sets the framebuffer's mode, makes a
# touch screen of the panel's size and runs the programs: a tap on a menu row and
# its record, a typed command and what it makes, a page turn and close, TERM to a
# program and to the start-up loop's group, the console's mode after each end.
# The programs carry the test kit's remote control, which says when a program has
# handled a tap. It says what it found on the serial console, one line each,
# "VORN ok|FAIL ...", then "VORN DONE", and powers off. A picture that differs goes along, as
# "VORN PICTURE NAME", its dump gzipped in base64, "VORN END".
/bin/busybox mkdir -p /proc /sys /dev /tmp /usr/bin /usr/sbin /sbin
/bin/busybox --install -s
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
mkdir -m 700 /tmp/runtime
export PATH=/vm/bin:/bin:/sbin:/usr/bin:/usr/sbin HOME=/tmp XDG_RUNTIME_DIR=/tmp/runtime
cd /tmp || exit 1

failures=0
ok() { echo "VORN ok $case: $*"; }
fail() { echo "VORN FAIL $case: $*"; failures=$((failures + 1)); }
picture() {
    echo "VORN PICTURE $case-$1"
    gzip -c "$2" | base64
    echo "VORN END"
}
# Waits for a device node, a line or a file that the kernel or a program makes.
await_file() {
    n=0
    while [ ! -e "$1" ]; do
        n=$((n + 1))
        [ "$n" -le "$(($2 * 10))" ] || return 1
        usleep 100000
    done
}
# Waits at most $2 seconds for process $1 to end; its status is then in $status.
await_end() {
    n=0
    while kill -0 "$1" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; do
        n=$((n + 1))
        if [ "$n" -gt "$(($2 * 10))" ]; then
            kill -KILL "$1"
            wait "$1"
            status=timeout
            return 1
        fi
        usleep 100000
    done
    wait "$1"
    status=$?
}
console_is_text() {
    mode=$(vornvm console)
    [ "$mode" = text ] && ok "console in text mode after $1" || fail "console in $mode mode after $1"
}
# The tap at a point the host measured, turned onto the panel; once the touch
# screen has sent it.
taps=0
tap() {
    point=$(grep "^$1	" "$dir/points" | cut -f2-) || { fail "no tap point $1"; return 1; }
    echo "$point" >&3
    taps=$((taps + 1))
    n=0
    while [ "$(grep -c tapped /tmp/touch.log)" -lt "$taps" ]; do
        n=$((n + 1))
        [ "$n" -le 100 ] || { fail "the touch screen does not tap"; return 1; }
        usleep 100000
    done
}
# The picture the host drew for the same program, on /dev/fb0.
shows() {
    if vornvm wait "$dir/$1.pnm" 180 >/tmp/wait.log; then
        ok "$1 as drawn on a panel file"
    else
        fail "$1 differs from the panel file's: $(cat /tmp/wait.log)"
        vornvm dump /tmp/shown.pnm && picture "$1" /tmp/shown.pnm
    fi
}
# Each program carries the test kit's remote control: asked on /tmp/remote, it
# writes its screen as a file once it has handled the taps asked for and all that
# followed, and waits idle. Its own word, since a tap reaches it through its touch
# plugin, when it gets to it. Each answer has a file of its own: one that comes
# after its wait gave up cannot pass for the next.
answers=0
touched() { # TOUCHES
    answers=$((answers + 1))
    echo "touched $1 /tmp/answer-$answers.png" >&4
    await_file "/tmp/answer-$answers.png" 120
    answered=$?
    rm -f "/tmp/answer-$answers.png"
    return $answered
}
# Once the program has handled the tap: /dev/fb0 into $2, which must differ from $1.
changes() {
    touched 1 || { fail "$3: the program does not answer"; return 1; }
    vornvm dump "$2"
    ! cmp -s "$1" "$2" || { fail "$3: nothing changes"; return 1; }
}

cases=cases
for argument in $(cat /proc/cmdline); do
    case $argument in vorncases=*) cases=${argument#vorncases=} ;; esac
done
menu="Reading:book.png Terminal:execute.png Power_off:poweroff.png -infotext=Choose_an_action"

for module in $(cat /vm/modules); do
    case $module in
        vfb.ko) insmod "/vm/modules.d/$module" vfb_enable=1 videomemorysize=16777216 ;;
        *) insmod "/vm/modules.d/$module" ;;
    esac || echo "VORN FAIL: module $module"
done
await_file /dev/fb0 30 || echo "VORN FAIL: no /dev/fb0"
await_file /dev/uinput 30 || echo "VORN FAIL: no /dev/uinput"
# The shell keeps the FIFO open, so that a line written before a program opens it
# waits there. The copy of the build's library finds the bundle's Qt.
mkfifo /tmp/remote
exec 4<>/tmp/remote
export LD_PRELOAD=/opt/testkit/libvornremotecontrol.so VORN_REMOTE=/tmp/remote

while read -r case width height depth rotation; do
    dir=/vm/$case
    if ! vornvm mode "$width" "$height" "$depth" >/tmp/mode.log; then
        fail "mode ${width}x$height at $depth bits: $(cat /tmp/mode.log)"
        continue
    fi
    ok "mode $(cat /tmp/mode.log)"
    rm -f /tmp/touch /tmp/touch.log /tmp/typed
    mkfifo /tmp/touch
    vornvm touch "$width" "$height" </tmp/touch >/tmp/touch.log &
    touchpid=$!
    exec 3>/tmp/touch
    taps=0
    n=0
    until grep -q ready /tmp/touch.log; do
        n=$((n + 1))
        [ "$n" -le 100 ] || break
        usleep 100000
    done
    export QT_QPA_PLATFORM=vornfb:fb=/dev/fb0:rotation=$rotation

    # A tap on a row: its record.
    # shellcheck disable=SC2086
    /opt/vorn/vornmenu $menu -autoselectafter=600 >/tmp/record &
    pid=$!
    shows menu
    tap "row:Terminal"
    await_end $pid 60
    [ "$status" = 0 ] && [ "$(cat /tmp/record)" = Terminal ] && ok "the tapped row's record" \
        || fail "tapped Terminal: status $status, record \"$(cat /tmp/record)\""
    console_is_text "the menu"

    # A typed command: the file it makes, its output page, Exit.
    /opt/vorn/vnterminal &
    pid=$!
    shows terminal
    vornvm dump /tmp/before.pnm
    # The first key that shows nothing is enough to know.
    for key in t o u c h " " t y p e d; do
        tap "key:$key" && changes /tmp/before.pnm /tmp/after.pnm "key $key" || break
        mv /tmp/after.pnm /tmp/before.pnm
    done
    tap "key:Enter"
    await_file /tmp/typed 60 && ok "the typed line made its file" || fail "the typed line made nothing"
    changes /tmp/before.pnm /tmp/output.pnm "the output page" && ok "the output page"
    tap pushButton && changes /tmp/output.pnm /tmp/before.pnm "back to the keys"
    tap "key:Exit"
    await_end $pid 60
    [ "$status" = 0 ] && ok "the terminal's Exit" || fail "the terminal ended with $status"
    console_is_text "the terminal"

    # A page turn, the bar, close.
    /opt/vorn/vornmessage -f /opt/vorn/reading.txt &
    pid=$!
    shows viewer
    vornvm dump /tmp/page.pnm
    # A turn that failed leaves the bar to be told from the page as it is.
    { tap right && changes /tmp/page.pnm /tmp/turned.pnm "the page turn" && ok "the first tap turns the page"; } \
        || vornvm dump /tmp/turned.pnm
    tap middle && changes /tmp/turned.pnm /tmp/bar.pnm "the bar" && ok "the bar"
    tap pushButtonClose
    await_end $pid 60
    [ "$status" = 0 ] && ok "the viewer's close" || fail "the viewer ended with $status"
    console_is_text "the viewer"

    # TERM to a program: killed by it, the console back.
    # shellcheck disable=SC2086
    /opt/vorn/vornmenu $menu -autoselectafter=600 >/tmp/record &
    pid=$!
    shows menu
    kill -TERM $pid
    await_end $pid 60
    [ "$status" = 143 ] && ok "TERM ends the menu with 143" || fail "TERM ends the menu with $status"
    console_is_text "TERM"

    # TERM to the start-up loop's group: the menu ends and comes back.
    setsid /opt/vorn/start.sh >/tmp/loop.log 2>&1 &
    loop=$!
    shows menu
    first=$(pidof vornmenu)
    kill -TERM -"$loop"
    n=0
    while [ "$(pidof vornmenu)" = "$first" ] || [ -z "$(pidof vornmenu)" ]; do
        n=$((n + 1))
        [ "$n" -le 600 ] || break
        usleep 100000
    done
    if kill -0 $loop 2>/dev/null && [ -n "$(pidof vornmenu)" ]; then
        ok "the loop brings the menu back after TERM to its group"
        shows menu
    else
        fail "the loop ended after TERM to its group: $(cat /tmp/loop.log)"
    fi
    kill -KILL $loop 2>/dev/null
    wait $loop 2>/dev/null
    for menupid in $(pidof vornmenu); do
        kill -TERM "$menupid"
        await_end "$menupid" 60
    done
    console_is_text "the loop"

    exec 3>&-
    wait $touchpid
done <"/vm/$cases"

echo "VORN DONE $failures"
poweroff -f
