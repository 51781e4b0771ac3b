#!/bin/sh
# Installs the Debian packages that building and testing need (only those that are
# missing), then configures and builds the suite in build/. Safe to run again: a
# second run installs nothing and rebuilds only what changed.
#
#   scripts/setup.sh [extra packages...]
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

packages="cmake make g++ qtbase5-dev qtbase5-dev-tools \
    xvfb xauth x11-utils xdotool openbox fonts-dejavu-core librsvg2-bin \
    man-db groff-base dpkg-dev file $*"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "setup: installing Debian packages:$missing"
    if [ "$(id -u)" -eq 0 ]; then
        as_root=""
    elif command -v sudo >/dev/null 2>&1; then
        as_root="sudo"
    else
        echo "setup: need root or sudo to install:$missing" >&2
        exit 1
    fi
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"
