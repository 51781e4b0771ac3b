#!/bin/sh
# Makes the root of a device without Debian: the files of Debian's libc6 for ARCH
# and dash (the terminal's file mode needs a shell), nothing else. They are
# unpacked from the packages, fetched into DEB_DIR the first time, so that nothing
# is installed. Without ROOT, the packages are only fetched.
#
#   bareroot.sh ARCH DEB_DIR [ROOT]
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: bareroot.sh ARCH DEB_DIR [ROOT]" >&2
    exit 2
fi
arch=$1
debs=$2
root=${3-}
mkdir -p "$debs"
# The C library that the bundle was made against, and the shell of the same release.
libc=$(dpkg-query -W -f='${Version}' "libc6:$arch")
for package in "libc6:$arch=$libc" "dash:$arch"; do
    deb="$debs/${package%%[:=]*}_$arch.deb"
    if [ ! -s "$deb" ]; then
        fetched=$(mktemp -d "$debs/fetch.XXXXXX")
        (cd "$fetched" && apt-get download -q "$package" >&2)
        mv "$fetched"/*.deb "$deb"
        rmdir "$fetched"
    fi
    if [ -n "$root" ]; then
        mkdir -p "$root"
        dpkg-deb -x "$deb" "$root"
    fi
done
