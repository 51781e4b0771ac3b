#!/bin/sh
# make bench: speed and memory figures of the three programs. Benchmarks measure;
# they do not pass or fail a build. Each step prints its own table:
#
#   start, idle, instr, rows  the programs against a bare Qt window and the desktop's
#                             dialogs on private X screens (scripts/bench_start.py)
#   programs                  the bench_* programs that the build made under
#                             build/tests (the terminal's output view, the viewer ...)
#   panel                     the vornfb platform: a page turn's update against Qt's
#                             floor, the programs idle on it (build/bench/bench_vornfb)
#
#   scripts/bench.sh [STEP]...    all steps by default
#
# The steps start and end programs, so the whole run takes place in a PID namespace
# of its own: nothing outside it can be hit.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

if [ "${VORN_BENCH_NAMESPACE:-}" != 1 ]; then
    # The peers to measure against, and what the measuring needs.
    # setup.sh says what it installs; its build is done already.
    "$top/scripts/setup.sh" yad zenity kdialog xterm valgrind python3 | grep '^setup:' || true
    VORN_BENCH_NAMESPACE=1 exec unshare --pid --fork --mount-proc "$0" "$@"
fi

step_programs() {
    echo
    echo "== Benchmark programs"
    # One path a line, so that a checkout under a folder with a space in its name works.
    find "$build/tests" -type f -name 'bench_*' -perm -u+x | sort | {
        found=0
        while IFS= read -r bench; do
            found=1
            echo "-- ${bench##*/}"
            QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench" </dev/null 2>/dev/null \
                || echo "bench: ${bench##*/} ended with status $?"
        done
        [ "$found" = 1 ] || echo "bench: no benchmarks built"
    }
}

steps=${*:-start idle instr rows programs panel}
for step in $steps; do
    case $step in
        start|idle|instr|rows) /usr/bin/python3 "$top/scripts/bench_start.py" "$build" "$step" ;;
        programs) step_programs ;;
        panel) echo; echo "== The vornfb platform"
               QT_QPA_PLATFORM=offscreen "$build/bench/bench_vornfb" "$build/menu/vornmenu" \
                   "$build/terminal/vnterminal" "$build/message/vornmessage" "$build/plugins" ;;
        *) echo "bench: no step $step" >&2; exit 2 ;;
    esac
done
