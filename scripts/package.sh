#!/bin/sh
# Makes the Debian packages of the suite with dpkg-buildpackage: the source package
# (vorn_VERSION.dsc and its tarball), vorn_VERSION_ARCH.deb and its debugging
# symbols, vorn-dbgsym_VERSION_ARCH.deb. dpkg-buildpackage builds in the source
# tree and leaves its results beside it, so the tree is copied into OUT_DIR first
# (as vorn-VERSION/, removed again once built): the results land in OUT_DIR, and
# neither the source tree nor its build directories are touched.
#
#   scripts/package.sh [--lintian] [--arch ARCH] [--reuse DIR] [--key] OUT_DIR
#
# --arch builds for the device's architecture (armhf or arm64) with the cross
# compilers and the multiarch build dependencies. The path of the .deb is the last
# line printed. --lintian checks the results afterwards and fails on any tag of
# lintian's but the informational ones: errors, warnings, pedantic and
# experimental tags (among them binaries built without 64-bit file offsets).
#
# Beside the results lies vorn_VERSION_ARCH.key, a digest of all they were made
# from. --reuse DIR copies the results in DIR instead of building when DIR's key is
# this build's: make package takes the packages that make test's package test has
# just built. --key prints this build's key and builds nothing.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
lintian=no
arch=
reuse=
keyonly=no
while [ $# -gt 0 ]; do
    case "$1" in
        --lintian) lintian=yes; shift ;;
        --arch) arch=$2; shift 2 ;;
        --reuse) reuse=$2; shift 2 ;;
        --key) keyonly=yes; shift ;;
        *) break ;;
    esac
done
if [ $# -ne 1 ]; then
    echo "usage: scripts/package.sh [--lintian] [--arch ARCH] [--reuse DIR] [--key] OUT_DIR" >&2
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

# As the suite's own builds: what was compiled once comes from ccache's cache. The
# copy's own path does not count (ccache takes the paths below it as relative, and
# the build flags map it to "."), so a copy in another output directory, the
# test's or make package's, compiles from the cache as well. debhelper gives the
# build a HOME of its own inside the copy, so the cache is named here, or each
# build would fill one of its own and throw it away.
if [ -d /usr/lib/ccache ]; then
    PATH=/usr/lib/ccache:$PATH
    CCACHE_DIR=$(ccache -k cache_dir)
    CCACHE_BASEDIR=$source
    export CCACHE_DIR CCACHE_BASEDIR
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

# What the results are made of: the copied tree (names, modes and contents), the
# kind of build, the build options but the number of jobs and what dpkg-buildflags
# reads. The packages they were built with are in their .buildinfo.
key=$({
    tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -cf - -C "$source" . |
        sha256sum
    echo "$host $*"
    for option in $DEB_BUILD_OPTIONS; do
        case $option in parallel=*) ;; *) echo "$option" ;; esac
    done | LC_ALL=C sort
    # From one directory for all: the flags map the directory they are asked in.
    (cd / && DEB_HOST_ARCH=$host dpkg-buildflags --export=sh)
} | sha256sum | cut -d ' ' -f 1)
if [ "$keyonly" = yes ]; then
    rm -rf "$source"
    echo "$key"
    exit 0
fi

name="vorn_${version}_$host"

# Whether the packages that BUILDINFO was built with (Installed-Build-Depends, the
# compilers and libraries with all they depend on) are installed at those versions.
built_with_these() {
    dpkg-query -W -f '${db:Status-Abbrev} ${Package} ${Architecture} ${Version}\n' | awk '
        NR == FNR { if ($1 == "ii") { version[$2] = version[$2] " " $4; version[$2 ":" $3] = " " $4 }
                    next }
        /^Installed-Build-Depends:/ { listed = 1; next }
        /^[^ ]/ { listed = 0 }
        listed {
            sub(/,$/, ""); wanted = $3; sub(/\)$/, "", wanted)
            n = split(version[$1], found, " ")
            if (n == 0) differs = 1
            for (i = 1; i <= n; i++) if (found[i] != wanted) differs = 1
            seen++
        }
        END { exit differs || !seen }' - "$1"
}
changes="$out/$name.changes"
if [ -n "$reuse" ] && [ "$(cat "$reuse/$name.key" 2> /dev/null)" = "$key" ] &&
        [ "$(cd "$reuse" && pwd)" != "$out" ] && built_with_these "$reuse/$name.buildinfo"; then
    # The .changes lists every result but itself and the log.
    for result in "$name.changes" "$name.build" $(sed -n '/^Files:/,/^[^ ]/s/^ .* //p' "$reuse/$name.changes"); do
        cp -p "$reuse/$result" "$out/"
    done
else
    rm -f "$out/$name.key"
    log="$out/$name.build"
    if ! (cd "$source" && dpkg-buildpackage -us -uc "$@") > "$log" 2>&1; then
        tail -n 40 "$log" >&2
        fail "dpkg-buildpackage failed: $log"
    fi
fi
rm -rf "$source"
echo "$key" > "$out/$name.key"

deb="$out/vorn_${version}_$host.deb"
for result in "$changes" "$deb" "$out/vorn-dbgsym_${version}_$host.deb" "$out/vorn_$version.dsc"; do
    [ -s "$result" ] || fail "dpkg-buildpackage made no ${result##*/}"
done
if [ "$lintian" = yes ]; then
    lintian --fail-on error,warning,pedantic,experimental --pedantic --display-experimental \
        --info "$changes"
fi
echo "$deb"
