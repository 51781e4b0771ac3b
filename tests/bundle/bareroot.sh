#!/bin/sh
# Makes the root of a device without Debian: the files of Debian's libc6 for ARCH
# and dash (the terminal's file mode needs a shell), nothing else. They are
# unpacked from the packages, which are fetched once, by the set-up, into a cache
# outside every build tree (VORN_DEB_CACHE, by default ~/.cache/vorn/debs), so
# that nothing is installed and the tests need no network. Without ROOT, the
# packages are only fetched.
#
#   bareroot.sh ARCH [ROOT]
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: bareroot.sh ARCH [ROOT]" >&2
    exit 2
fi
arch=$1
root=${2-}
debs=${VORN_DEB_CACHE:-${XDG_CACHE_HOME:-${HOME:?}/.cache}/vorn/debs}
mkdir -p "$debs"
fetched=""
trap '[ -z "$fetched" ] || rm -rf "$fetched"' EXIT
# The C library that the bundle was made against, and the shell of the same
# release; a new version of either is fetched anew.
for package in libc6 dash; do
    version=$(dpkg-query -W -f='${Version}' "$package:$arch" 2>/dev/null ||
              dpkg-query -W -f='${Version}' "$package")
    deb="$debs/${package}_${version}_$arch.deb"
    if [ ! -s "$deb" ]; then
        fetched=$(mktemp -d "$debs/fetch.XXXXXX")
        if ! (cd "$fetched" && apt-get download -q "$package:$arch=$version" >&2); then
            echo "bareroot: cannot fetch $package $version for $arch: the set-up" \
                 "(scripts/setup.sh) fetches it once, with a network" >&2
            exit 1
        fi
        mv "$fetched"/*.deb "$deb"
        rm -rf "$fetched"
        fetched=""
    fi
    if [ -n "$root" ]; then
        mkdir -p "$root"
        dpkg-deb -x "$deb" "$root"
    fi
done
