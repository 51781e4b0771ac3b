#!/bin/sh
# Runs every benchmark that the build made (the bench_* programs below build/tests)
# and prints their figures. Benchmarks measure; they do not pass or fail a build.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
found=0
for bench in $(find "$top/build/tests" -type f -name 'bench_*' -perm -u+x | sort); do
    found=1
    echo "== $(basename "$bench")"
    "$bench"
done
[ "$found" = 1 ] || echo "bench: no benchmarks built"
