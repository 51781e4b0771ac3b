#!/bin/sh
# Makes the Debian package of a build, vorn_VERSION_ARCH.deb: the programs, the
# start-up loop and the suspend hook in the application directory /opt/vorn, links
# to the programs in /usr/bin, the manual pages compressed where man looks, and the
# copyright and changelog where Debian keeps them. The architecture is that of the
# build's binaries, and the dependencies are what dpkg-shlibdeps finds they need.
#
#   scripts/package.sh [--lintian] BUILD_DIR [OUT_DIR]
#
# The package goes into OUT_DIR (default: BUILD_DIR); its path is the last line
# printed. --lintian checks it afterwards and fails on any error or warning, or on
# an experimental tag (among them binaries built without 64-bit file offsets).
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
lintian=no
if [ "${1-}" = --lintian ]; then
    lintian=yes
    shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: scripts/package.sh [--lintian] BUILD_DIR [OUT_DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
out=$(cd "${2:-$build}" && pwd)
fail() { echo "package: $*" >&2; exit 1; }

[ -f "$build/packaging/package.conf" ] || fail "$build is no configured build"
version=$(sed -n 's/^version=//p' "$build/packaging/package.conf")
arch=$(sed -n 's/^arch=//p' "$build/packaging/package.conf")
strip=$(sed -n 's/^strip=//p' "$build/packaging/package.conf")
changelog="$top/packaging/changelog"
logged=$(dpkg-parsechangelog -l "$changelog" -S Version)
[ "$logged" = "$version" ] ||
    fail "packaging/changelog is at $logged, the project at $version: add an entry"
# File times in the package are those of the release, not of the build.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
export SOURCE_DATE_EPOCH

umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg-shlibdeps expects a source tree with the package below debian/.
mkdir "$work/debian"
printf 'Source: vorn\n\nPackage: vorn\nArchitecture: any\n' > "$work/debian/control"
root="$work/debian/vorn"
appdir=/opt/vorn
programs="vornmenu vnterminal vornmessage"

cmake --install "$build" --prefix "$root$appdir" > /dev/null
# Stripped as Debian's packages are (dh_strip): no debugging symbols, no comments.
plugin=platforms/libvornfb.so
for binary in $programs $plugin; do
    "$strip" --remove-section=.comment --remove-section=.note "$root$appdir/$binary"
done

mkdir -p "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/man/man7"
for program in $programs; do
    ln -s "$appdir/$program" "$root/usr/bin/$program"
done
# On the default path man looks in /usr/share/man, not below the application directory.
for page in "$root$appdir"/share/man/man[17]/*; do
    section=${page%/*}
    gzip -9n < "$page" > "$root/usr/share/man/${section##*/}/${page##*/}.gz"
done
rm -r "$root$appdir/share"

doc="$root/usr/share/doc/vorn"
mkdir -p "$doc" "$root/usr/share/lintian/overrides"
gzip -9n < "$changelog" > "$doc/changelog.gz"
{
    printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
    printf 'Upstream-Name: vorn\n\nFiles: *\n'
    sed -n 's/^Copyright (c) /Copyright: /p' "$top/LICENSE"
    printf 'License: Expat\n'
    # The licence text below its first paragraph, indented, blank lines as " .".
    sed '1,/^Copyright/d' "$top/LICENSE" | sed '1{/^$/d}' | sed 's/^$/./; s/^/ /'
} > "$doc/copyright"
cp "$top/packaging/lintian-overrides" "$root/usr/share/lintian/overrides/vorn"

# dpkg-shlibdeps knows the package's root by its DEBIAN directory.
mkdir "$root/DEBIAN"
binaries=""
for binary in $programs $plugin; do
    binaries="$binaries debian/vorn$appdir/$binary"
done
# shellcheck disable=SC2086
depends=$(cd "$work" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O $binaries |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || fail "dpkg-shlibdeps found no dependencies"
size=$(du -sk --apparent-size "$root" | cut -f1)

sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$top/packaging/control.in" > "$root/DEBIAN/control"
(cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 md5sum) > "$root/DEBIAN/md5sums"

deb="$out/vorn_${version}_$arch.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" > /dev/null
if [ "$lintian" = yes ]; then
    lintian --fail-on error,warning,experimental --display-experimental --info "$deb"
fi
echo "$deb"
