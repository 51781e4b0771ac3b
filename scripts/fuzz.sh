#!/bin/sh
# make fuzz: builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs
# each for FUZZ_SECONDS seconds (default 60), starting from its seed corpus in
# fuzz/corpus/TARGET. Inputs that reach new code go to build-fuzz/corpus/TARGET; an
# input that crashes a target or breaks one of its checks goes to build-fuzz/findings/
# and fails the run. Such an input becomes a test case of the suite.
#
# The sanitizers' options come from the environment (make fuzz sets them).
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
seconds=${FUZZ_SECONDS:-60}
targets="fuzz_menuarguments fuzz_terminaloutput fuzz_viewertext fuzz_markup"

# clang and its libFuzzer runtime, besides what the suite needs.
"$top/scripts/setup.sh" clang libclang-rt-14-dev

if [ ! -f "$build/CMakeCache.txt" ]; then
    # Through the ccache that setup.sh installs, as the suite's builds.
    launcher=$(command -v ccache || :)
    CXX=clang++ cmake -S "$top/fuzz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"}
fi
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" --target $targets

mkdir -p "$build/findings" "$build/logs"
# A target keeps one core busy: as many run side by side as there are cores, each
# for its full time, its output printed once it has ended.
jobs=$(nproc)
running=""
failed=""
finish() {
    pid=${1%%:*} target=${1#*:}
    if ! wait "$pid"; then
        failed="$failed $target"
    fi
    cat "$build/logs/$target.log"
}
for target in $targets; do
    case "$target" in
        # The viewer loads a long text a slice of 16 KiB at a time.
        fuzz_viewertext) options="-max_len=65536" ;;
        # Markup is shown, or refused, within a second; the sanitizers make that
        # about three. An input that takes longer is a finding.
        fuzz_markup) options="-max_len=65536 -timeout=3" ;;
        *) options="" ;;
    esac
    mkdir -p "$build/corpus/$target"
    echo "fuzz: $target for $seconds s"
    # An input that takes longer than a few seconds is a finding: a hang.
    # shellcheck disable=SC2086
    "$build/$target" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 $options \
        -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$top/fuzz/corpus/$target" > "$build/logs/$target.log" 2>&1 &
    running="$running $!:$target"
    # shellcheck disable=SC2086
    if [ "$(set -- $running; echo $#)" -ge "$jobs" ]; then
        # shellcheck disable=SC2086
        set -- $running
        finish "$1"
        shift
        running="$*"
    fi
done
for job in $running; do
    finish "$job"
done
if [ -n "$failed" ]; then
    echo "fuzz: findings of$failed in $build/findings" >&2
    exit 1
fi
