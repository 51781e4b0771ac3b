#!/bin/sh
# Makes the Debian packages of the suite with dpkg-buildpackage: the source package
# (vorn_VERSION.dsc and its tarball), vorn_VERSION_ARCH.deb and its debugging
# symbols, vorn-dbgsym_VERSION_ARCH.deb. dpkg-buildpackage builds in the source
# tree and leaves its results beside it, so the tree is copied into OUT_DIR first
# (as vorn-VERSION/, removed again once built): the results land in OUT_DIR, and
# neither the source tree nor its build directories are touched.
#
#   scripts/package.sh [--lintian] [--arch ARCH] OUT_DIR
#
# --arch builds for the device's architecture (armhf or arm64) with the cross
# compilers and the multiarch build dependencies. The path of the .deb is the last
# line printed. --lintian checks the results afterwards and fails on any tag of
# lintian's but the informational ones: errors, warnings, pedantic and
# experimental tags (among them binaries built without 64-bit file offsets).
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
lintian=no
arch=
while [ $# -gt 0 ]; do
    case "$1" in
        --lintian) lintian=yes; shift ;;
        --arch) arch=$2; shift 2 ;;
        *) break ;;
    esac
done
if [ $# -ne 1 ]; then
    echo "usage: scripts/package.sh [--lintian] [--arch ARCH] OUT_DIR" >&2
    exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
fail() { echo "package: $*" >&2; exit 1; }

# What dh does not check: that the package's version is the project's.
version=$(sed -n 's/^project(vorn VERSION \([^ ]*\) .*/\1/p' "$top/CMakeLists.txt")
logged=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
[ "$logged" = "$version" ] ||
    fail "debian/changelog is at $logged, the project at $version: add an entry"

# The tree as it is, edits included, without the build directories of the
# working copy.
source="$out/vorn-$version"
rm -rf "$source"
mkdir "$source"
if git -C "$top" rev-parse --show-toplevel > /dev/null 2>&1; then
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' files |
        tar --null -T - -cf -) | tar -xf - -C "$source"
else
    (cd "$top" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) |
        tar -xf - -C "$source"
fi

# As the suite's own builds: what was compiled once comes from ccache's cache.
if [ -d /usr/lib/ccache ]; then
    PATH=/usr/lib/ccache:$PATH
fi
case " ${DEB_BUILD_OPTIONS-} " in
    *" parallel="*) ;;
    *) DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS-}" ;;
esac
export PATH DEB_BUILD_OPTIONS
host=$(dpkg --print-architecture)
if [ -n "$arch" ] && [ "$arch" != "$host" ]; then
    # The tests' tools are not needed for a cross build, and could not run.
    DEB_BUILD_OPTIONS="nocheck $DEB_BUILD_OPTIONS"
    set -- -a "$arch" -Pcross,nocheck
    host=$arch
else
    set --
fi
log="$out/vorn_${version}_$host.build"
if ! (cd "$source" && dpkg-buildpackage -us -uc "$@") > "$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "dpkg-buildpackage failed: $log"
fi
rm -rf "$source"

changes="$out/vorn_${version}_$host.changes"
deb="$out/vorn_${version}_$host.deb"
for result in "$changes" "$deb" "$out/vorn-dbgsym_${version}_$host.deb" "$out/vorn_$version.dsc"; do
    [ -s "$result" ] || fail "dpkg-buildpackage made no ${result##*/}"
done
if [ "$lintian" = yes ]; then
    lintian --fail-on error,warning,pedantic,experimental --pedantic --display-experimental \
        --info "$changes"
fi
echo "$deb"
