#!/bin/sh
# Start-up loop of the device: shows the menu, runs what was chosen, shows the menu
# again. It lives in the application directory beside vornmenu, vnterminal and
# vornmessage and runs them from there, whatever PATH says.
#
# Every record that the menu answers with is written to standard output, one line
# each, as a log of what the device did.
#
#   Reading     the viewer shows the reading text      then the menu again
#   Terminal    the terminal                           then the menu again
#   Power_off   the power-off command runs             the loop ends (if the command
#                                                      fails: the menu again)
#   EXIT        the menu's emergency exit              the loop ends, nothing powered off
#   (empty)     the menu ended without an answer: it   the menu again, after a second
#               was killed or could not show itself
#   (other)     no such item                           the menu again, after a second
#
# On a root without sleep (one of only the C library and a shell) there is nothing
# to wait with: the menu comes back at once, and a menu that cannot start (status 1)
# ends the loop with that status instead of being restarted without pause.
#
# A program that is killed, or that signals its whole process group (kill 0 from a
# program or from the suspend hook, which reaches this loop too), does not end the
# loop: the menu comes back. A signal that is meant for the loop alone ends it once
# the program on the screen has ended.
#
# Environment:
#   vornReadingFile  the text that Reading shows (default: reading.txt beside this script)
#   vornPowerOff     the program that powers the device off, run without arguments
#                    (default: poweroff)
# The menu's own settings (vornmenuSleepAfter, vornmenuFontsize, ...) pass through to it.

# No -e: a program that fails or is killed is part of the loop's normal work, and
# each status is looked at where it matters.
set -u

# Only the shell's own commands, up to the programs: a device's root may hold
# nothing else.
case $0 in
    */*) dir=${0%/*}; dir=${dir:-/} ;;
    *) dir=. ;;
esac
dir=$(cd "$dir" && pwd) || exit 1
reading_file=${vornReadingFile:-"$dir/reading.txt"}
power_off=${vornPowerOff:-poweroff}

if [ ! -x "$dir/vornmenu" ]; then
    echo "start.sh: no vornmenu in $dir" >&2
    exit 1
fi

# The shell runs a trap only once the program it waits for has ended. A program
# ends with status 0 once its window has been up; one that ended otherwise after
# the loop was signalled was hit by the same signal, sent to the group, and the
# loop carries on. That is 128 + the signal's number, or 1 where the platform ends
# the program itself (Qt's linuxfb does on SIGTERM, SIGINT and SIGHUP).
signalled=""
trap 'signalled=129' HUP
trap 'signalled=130' INT
trap 'signalled=143' TERM
carry_on() {
    if [ -n "$signalled" ]; then
        [ "$1" -ne 0 ] || exit "$signalled"
        signalled=""
    fi
}

while :; do
    record=$("$dir/vornmenu" Reading:book.png Terminal:execute.png Power_off:poweroff.png \
        -infotext=Choose_an_action -autoselectafter=30 -autoselectoption=Reading)
    status=$?
    carry_on $status
    printf '%s\n' "$record"
    case "$record" in
        Reading)
            # The viewer keeps the reader's place there, and makes the directory;
            # without a home nothing is kept. A text wrapped by hand flows.
            state=${XDG_STATE_HOME:-${HOME:+$HOME/.local/state}}
            vornmessagePlaces=${state:+$state/vorn/places} vornmessageReflow=1 \
                "$dir/vornmessage" -f "$reading_file"
            carry_on $?
            ;;
        Terminal)
            "$dir/vnterminal"
            carry_on $?
            ;;
        Power_off)
            # Should the device not go down, the menu is better than a dead screen.
            "$power_off" && exit 0
            carry_on $?
            echo "start.sh: $power_off failed" >&2
            ;;
        EXIT)
            exit 0
            ;;
        *)
            # A chooser that cannot start, or that answers at once with what no
            # item here is, would otherwise be restarted without pause.
            if command -v sleep > /dev/null 2>&1; then
                sleep 1
                carry_on $?
            elif [ "$status" -eq 1 ]; then
                exit 1
            fi
            ;;
    esac
done
