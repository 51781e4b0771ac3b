#!/bin/sh
# Makes the self-contained application directory of a build, for a device that has
# a C library and nothing else of Debian: vorn-VERSION-ARCH.tar.gz, one directory
# vorn/ holding
#  - what `make install` puts into the application directory: the programs,
#    start.sh, onstart/, reading.txt, the manual pages below share/man;
#  - plugins/: the platform plugins of that install tree (the suite's own), Qt's
#    linuxfb, offscreen and vnc, the evdev input plugins and tuiotouch, and beside
#    the programs a qt.conf that points Qt there;
#  - lib/: every library those load, found by following their dependencies, but
#    for the files of Debian's libc6, which stay the device's; every binary finds
#    them through a RUNPATH relative to $ORIGIN;
#  - fonts/: DejaVu Sans and DejaVu Sans Mono, their licence and the fonts.conf
#    that the programs read;
#  - licenses/: the copyright file of every Debian package it takes files from.
# Everything is stripped.
#
#   scripts/bundle.sh BUILD_DIR [OUT_DIR]
#
# The archive goes into OUT_DIR (default: BUILD_DIR); its path is the last line
# printed.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: scripts/bundle.sh BUILD_DIR [OUT_DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
out=$(cd "${2:-$build}" && pwd)
fail() { echo "bundle: $*" >&2; exit 1; }

conf="$build/packaging/package.conf"
[ -f "$conf" ] || fail "$build is no configured build"
setting() { sed -n "s/^$1=//p" "$conf"; }
version=$(setting version)
arch=$(setting arch)
strip=$(setting strip)
multiarch=$(setting multiarch)
qtplugins=$(setting qtplugins)
for tool in patchelf readelf dpkg; do
    command -v $tool > /dev/null || fail "$tool is missing"
done
# File times are those of the release, as in the Debian package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Timestamp)

umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/vorn"
programs="vornmenu vnterminal vornmessage"

cmake --install "$build" --prefix "$dir" > /dev/null
for program in $programs; do
    [ -f "$dir/$program" ] || fail "the install tree of $build has no $program"
done

# What the bundle takes from the build machine, for licenses/.
taken="$work/taken"
: > "$taken"
take() { # SOURCE DESTINATION
    cp -L "$1" "$2"
    echo "$1" >> "$taken"
}

mkdir -p "$dir/plugins/platforms" "$dir/plugins/generic"
if [ -d "$dir/platforms" ]; then
    mv "$dir"/platforms/*.so "$dir/plugins/platforms/" 2> /dev/null || true
    rmdir "$dir/platforms" ||
        fail "the install tree's platforms/ holds more than plugins: $(ls "$dir/platforms")"
fi
for plugin in platforms/libqlinuxfb.so platforms/libqoffscreen.so platforms/libqvnc.so \
              generic/libqevdevkeyboardplugin.so generic/libqevdevmouseplugin.so \
              generic/libqevdevtabletplugin.so generic/libqevdevtouchplugin.so \
              generic/libqtuiotouchplugin.so; do
    [ -f "$qtplugins/$plugin" ] || fail "Qt has no plugin $qtplugins/$plugin"
    take "$qtplugins/$plugin" "$dir/plugins/$plugin"
done
cp "$top/packaging/bundle/qt.conf" "$dir/qt.conf"

mkdir "$dir/fonts"
for font in $(dpkg -L fonts-dejavu-core | grep -E '/DejaVuSans(-Bold|Mono)?\.ttf$'); do
    take "$font" "$dir/fonts/"
done
[ -f "$dir/fonts/DejaVuSans.ttf" ] || fail "fonts-dejavu-core has no DejaVu Sans"
# The terminal's output is set in a fixed-pitch face, so that columns line up.
[ -f "$dir/fonts/DejaVuSansMono.ttf" ] || fail "fonts-dejavu-core has no DejaVu Sans Mono"
cp "$top/packaging/bundle/fonts.conf" "$dir/fonts/fonts.conf"
cp /usr/share/doc/fonts-dejavu-core/copyright "$dir/fonts/LICENSE"

# The libraries: the dependencies of every binary, until nothing new is needed. A
# cross build's come from the target's multiarch directories only.
libc=$(dpkg -L "libc6:$arch" | sed 's|.*/||' | sort -u)
search="/lib/$multiarch /usr/lib/$multiarch"
[ "$arch" = "$(dpkg --print-architecture)" ] && search="$search /lib /usr/lib"
mkdir "$dir/lib"
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }
queue=$(find "$dir" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' sh {} \; -print)
while [ -n "$queue" ]; do
    next=""
    for binary in $queue; do
        for name in $(needed "$binary"); do
            if echo "$libc" | grep -qxF "$name" || [ -e "$dir/lib/$name" ]; then
                continue
            fi
            found=""
            for d in $search; do
                if [ -e "$d/$name" ]; then
                    found="$d/$name"
                    break
                fi
            done
            [ -n "$found" ] || fail "${binary#"$dir"/} needs $name, which is not in $search"
            take "$found" "$dir/lib/$name"
            next="$next $dir/lib/$name"
        done
    done
    queue=$next
done

# Stripped as Debian's packages are; then each binary looks for the libraries
# in lib/, relative to itself.
for binary in $(find "$dir" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' sh {} \; -print); do
    chmod u+w "$binary"
    case "$binary" in
        "$dir"/lib/*)     "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$binary"
                          runpath='$ORIGIN' ;;
        "$dir"/plugins/*) "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$binary"
                          runpath='$ORIGIN/../../lib' ;;
        *)                "$strip" --remove-section=.comment --remove-section=.note "$binary"
                          runpath='$ORIGIN/lib' ;;
    esac
    patchelf --set-rpath "$runpath" "$binary"
done

# A file of the build machine belongs to the package that dpkg knows it by; with
# /lib a link to /usr/lib, that may be under either name, or a link's target. Every
# name of every file is asked in one run of dpkg, which reads its whole database
# each time; the first name it knows gives the owner.
while read -r file; do
    for path in "$file" "$(readlink -f "$file")"; do
        for known in "$path" "${path#/usr}" "/usr$path"; do
            printf '%s\t%s\n' "$file" "$known"
        done
    done
done < "$taken" > "$work/names"
# dpkg fails for the names it does not know, which are most of them.
cut -f2 "$work/names" | sort -u | tr '\n' '\0' | xargs -0 dpkg -S > "$work/known" 2> /dev/null || :
# "package[:arch][, package...]: /path", or lines about diversions.
awk -F '\t' '
    NR == FNR {
        at = index($0, ": /")
        if (at && $0 !~ /^diversion /) {
            package = substr($0, 1, at - 1); sub(/[:,].*/, "", package)
            path = substr($0, at + 2)
            if (!(path in owner)) owner[path] = package
        }
        next
    }
    { files[$1] = 1 }
    !($1 in found) && ($2 in owner) { found[$1] = owner[$2]; print owner[$2] }
    END {
        for (file in files)
            if (!(file in found)) { print "bundle: no Debian package owns " file > "/dev/stderr"; failed = 1 }
        exit failed
    }' "$work/known" "$work/names" > "$work/owners"
mkdir -p "$dir/licenses/vorn"
cp "$top/LICENSE" "$dir/licenses/vorn/LICENSE"
for package in $(sort -u "$work/owners"); do
    mkdir "$dir/licenses/$package"
    cp -L "/usr/share/doc/$package/copyright" "$dir/licenses/$package/copyright" ||
        fail "$package has no copyright file"
done

archive="$out/vorn-$version-$arch.tar.gz"
tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    -cf - vorn | gzip -9n > "$archive.new"
mv "$archive.new" "$archive"
echo "bundle: $(du -sk --apparent-size "$dir" | cut -f1) KiB unpacked, $(($(stat -c %s "$archive") / 1024)) KiB packed" >&2
echo "$archive"
