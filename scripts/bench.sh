#!/bin/sh
# make bench: speed and memory figures of the three programs. Benchmarks measure;
# their figures do not pass or fail a build. Each step prints its own table:
#
#   start, idle, instr, rows  the programs against a bare Qt window and the desktop's
#                             dialogs on private X screens (scripts/bench_start.py)
#   programs                  the bench_* programs that the build made under
#                             build/bench (the terminal's output view, the viewer ...)
#   panel                     the vornfb platform: a page turn's update against Qt's
#                             floor, the programs idle on it (build/bench/bench_vornfb),
#                             the viewer's page turn on it against X (bench_page_turn)
#
#   scripts/bench.sh [STEP]...    all steps by default
#
# VORN_BENCH_ROUNDS sets the runs each figure is the median or best of,
# VORN_BENCH_IDLE the seconds of the idle steps and VORN_BENCH_IDLE_FROM how long
# after its start each program is first read (35). VORN_BENCH_QUICK=1 runs every step
# once, on small inputs, in a minute or two: to show that each still runs.
# The steps start and end programs, so the whole run takes place in a PID namespace
# of its own: nothing outside it can be hit.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

if [ "${VORN_BENCH_NAMESPACE:-}" != 1 ]; then
    # The peers to measure against, and what the measuring needs.
    # setup.sh says what it installs; its build is done already, and one that fails
    # now must not leave the steps to measure the binaries of an older one.
    if ! out=$("$top/scripts/setup.sh" yad zenity kdialog xterm valgrind python3 2>&1); then
        printf '%s\n' "$out" >&2
        echo "bench: the set-up or the build failed" >&2
        exit 1
    fi
    printf '%s\n' "$out" | grep '^setup:' || true
    VORN_BENCH_NAMESPACE=1 exec unshare --pid --fork --mount-proc "$0" "$@"
fi

step_programs() {
    echo
    echo "== Benchmark programs"
    # One path a line, so that a checkout under a folder with a space in its name works.
    find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort | {
        found=0
        failed=0
        while IFS= read -r bench; do
            # The panel step runs these, with the programs and platforms they measure.
            case ${bench##*/} in bench_vornfb|bench_page_turn) continue ;; esac
            found=1
            echo "-- ${bench##*/}"
            QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
                "$bench" ${VORN_BENCH_ROUNDS:+"$VORN_BENCH_ROUNDS"} </dev/null 2>/dev/null \
                || { echo "bench: ${bench##*/} ended with status $?"; failed=1; }
        done
        [ "$found" = 1 ] || { echo "bench: no benchmarks built"; failed=1; }
        exit "$failed"
    }
}

# The viewer's page turn on X and on vornfb at the device's biggest size, runs of
# the two taking turns, so that a busy machine disturbs both alike.
step_page_turn() {
    echo
    echo "-- a page turn of the viewer, 1404x1872 (on vornfb: 8-bit grey at 90)"
    scratch=$(mktemp -d)
    i=0
    while [ $i -lt 3000 ]; do
        echo "Line $i of a long book: the quick brown fox jumps over the lazy dog, again and again."
        i=$((i + 1))
    done > "$scratch/book.txt"
    # In memory, as a framebuffer is: a file on disk would add its write-back.
    panel=$(mktemp -p /dev/shm 2>/dev/null || mktemp -p "$scratch")
    runs=${VORN_BENCH_QUICK:+1}
    # A page turn takes milliseconds: even a quick run times 21 of them, as one
    # turn alone tells the machine's mood more than the platform's cost.
    turns=21
    [ -z "${VORN_BENCH_QUICK:-}" ] && turns=${VORN_BENCH_ROUNDS:-21}
    round=0
    while [ $round -lt "${runs:-5}" ]; do
        VORN_BENCH_ROUNDS=$turns xvfb-run -a -s "-screen 0 1404x1872x24" "$build/bench/bench_page_turn" "$scratch/book.txt" \
            2>/dev/null >> "$scratch/x" || return 1
        VORN_BENCH_ROUNDS=$turns QT_PLUGIN_PATH="$build/plugins" QT_QPA_FB_DISABLE_INPUT=1 \
            QT_QPA_PLATFORM="vornfb:fb=$panel:size=1872x1404:depth=8:rotation=90" \
            "$build/bench/bench_page_turn" "$scratch/book.txt" 2>/dev/null >> "$scratch/fb" || return 1
        round=$((round + 1))
    done
    # The median of the runs' medians, and the fastest turn of all: on a busy
    # machine the fastest is the one the others disturbed least.
    x=$(sort -n "$scratch/x" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    fb=$(sort -n "$scratch/fb" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    xbest=$(sort -n -k2 "$scratch/x" | awk 'NR == 1 { print $2 }')
    fbbest=$(sort -n -k2 "$scratch/fb" | awk 'NR == 1 { print $2 }')
    rm -rf "$scratch" "$panel"
    awk -v x="$x" -v fb="$fb" -v xb="$xbest" -v fbb="$fbbest" 'BEGIN {
        r = fb / x; b = fbb / xb
        printf "on X %.2f ms, on vornfb %.2f ms (medians): %.2f x; fastest turns %.2f ms and %.2f ms: %.2f x (goal: at most 1.15 x) %s\n", x, fb, r, xb, fbb, b, r <= 1.15 ? "met" : (b <= 1.15 ? "met by the fastest turns only" : "MISSED") }'
}

if [ "${VORN_BENCH_QUICK:-}" = 1 ]; then
    export VORN_BENCH_ROUNDS=1 VORN_BENCH_IDLE=3 VORN_BENCH_IDLE_FROM=3
fi

# The figures never fail the run; a step that cannot measure does, once the others
# have had their turn, so that a benchmark that no longer runs shows.
steps=${*:-start idle instr rows programs panel}
status=0
for step in $steps; do
    case $step in
        start|idle|instr|rows) /usr/bin/python3 "$top/scripts/bench_start.py" "$build" "$step" ;;
        programs) step_programs ;;
        panel) echo; echo "== The vornfb platform"
               QT_QPA_PLATFORM=offscreen "$build/bench/bench_vornfb" "$build/menu/vornmenu" \
                   "$build/terminal/vnterminal" "$build/message/vornmessage" "$build/plugins" \
                   && step_page_turn ;;
        *) echo "bench: no step $step" >&2; exit 2 ;;
    esac || { echo "bench: the step $step failed" >&2; status=1; }
done
exit "$status"
