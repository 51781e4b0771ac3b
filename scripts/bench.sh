#!/bin/sh
# Runs every benchmark that the build made (the bench_* programs below build/tests)
# and prints their figures. Benchmarks measure; they do not pass or fail a build.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# One path a line, so that a checkout under a folder with a space in its name works.
find "$top/build/tests" -type f -name 'bench_*' -perm -u+x | sort | {
    found=0
    while IFS= read -r bench; do
        found=1
        echo "== ${bench##*/}"
        "$bench" </dev/null
    done
    [ "$found" = 1 ] || echo "bench: no benchmarks built"
}
