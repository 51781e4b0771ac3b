#!/bin/sh
# Installs the Debian packages that building and testing need (only those that are
# missing), then configures and builds the suite. Safe to run again: a second run
# installs nothing and rebuilds only what changed.
#
#   scripts/setup.sh [--qt 5|6] [--arch armhf|arm64] [--sanitize] [--target TARGET]
#                    [extra packages...]
#
# --target builds that target and what it needs instead of everything.
# The build directory follows from the choice: build/ for Qt 5 (the default),
# build-qt6/ for Qt 6, build-ARCH/ for a cross build of the device's Qt 5 build,
# build-asan/ for the Qt 5 build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
qt=5
arch=
sanitize=
target=
while [ $# -gt 0 ]; do
    case "$1" in
        --qt) qt=$2; shift 2 ;;
        --arch) arch=$2; shift 2 ;;
        --sanitize) sanitize=1; shift ;;
        --target) target=$2; shift 2 ;;
        *) break ;;
    esac
done

packages="cmake make g++ ccache \
    xvfb xauth x11-utils xdotool openbox fonts-dejavu-core librsvg2-bin python3 \
    dbus-daemon at-spi2-core python3-pyatspi \
    man-db groff-base dpkg-dev file libfontconfig-dev patchelf debhelper $*"
configure="-DCMAKE_BUILD_TYPE=RelWithDebInfo"
case "$qt" in
    5) packages="$packages qtbase5-dev qtbase5-dev-tools qtbase5-private-dev"
       build="$top/build" ;;
    6) packages="$packages qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins"
       # Qt 6's input support asks for tslib's pkg-config file, which its private
       # package does not pull in.
       packages="$packages libts-dev"
       build="$top/build-qt6"
       configure="$configure -DVORN_QT=6" ;;
    *) echo "setup: --qt is 5 or 6, not $qt" >&2; exit 2 ;;
esac
if [ -n "$arch" ]; then
    if [ "$qt" != 5 ] || [ ! -f "$top/cmake/$arch.cmake" ]; then
        echo "setup: cross builds are Qt 5 for armhf or arm64, not Qt $qt for $arch" >&2
        exit 2
    fi
    # The tests of the ARM programs run under qemu-user (scripts/qemu-sandbox.sh).
    packages="$packages crossbuild-essential-$arch qtbase5-dev:$arch qtbase5-private-dev:$arch libfontconfig-dev:$arch qemu-user-static"
    build="$top/build-$arch"
    configure="$configure -DCMAKE_TOOLCHAIN_FILE=$top/cmake/$arch.cmake"
fi
if [ -n "$sanitize" ]; then
    if [ "$qt" != 5 ] || [ -n "$arch" ]; then
        echo "setup: --sanitize is for the native Qt 5 build" >&2
        exit 2
    fi
    build="$top/build-asan"
    # The sanitizers check every call that fortifying would, and more.
    configure="$configure -DVORN_SANITIZE=ON"
fi

# A package counts as installed by the status word "installed" (dpkg's third field),
# whatever its wanted state and flags say ("hold ok installed" is installed too). A
# name without an architecture means the machine's own (or a package for all): with
# foreign architectures added, dpkg-query lists every instance of a name, and an ARM
# one alone must not count as the native one.
native=$(dpkg --print-architecture)
installed() {
    case "$1" in
        *:*) dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed ;;
        *) dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$1" 2>/dev/null |
               grep -qE "^installed ($native|all)\$" ;;
    esac
}
missing=""
for p in $packages; do
    installed "$p" || missing="$missing $p"
done
new_arch=""
if [ -n "$arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    new_arch=$arch
fi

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
    # Another apt run may hold the lock for a while: wait for it rather than fail.
    apt="env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600"
    if [ -n "$new_arch" ]; then
        echo "setup: adding the Debian architecture $new_arch"
        $as_root dpkg --add-architecture "$new_arch"
    fi
    $as_root $apt update -qq
    # shellcheck disable=SC2086
    $as_root $apt install -y -qq --no-install-recommends $missing
fi

# The packages of the bundle test's bare root, fetched once into a cache of their
# own, so that the tests need no network.
sh "$top/tests/bundle/bareroot.sh" "${arch:-$native}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    # Hardened as Debian builds its packages, with the flags dpkg-buildflags gives for
    # the architecture (the sanitizers check every call that fortifying would, and
    # more). The build keeps its file names as they are, for the tests' data.
    if [ -z "$sanitize" ] && [ -z "${CXXFLAGS+set}${LDFLAGS+set}" ]; then
        flags() {
            DEB_HOST_ARCH=${arch:-$native} \
            DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" \
                dpkg-buildflags --get "$1"
        }
        CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)"
        CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)"
        LDFLAGS=$(flags LDFLAGS)
        export CFLAGS CXXFLAGS LDFLAGS
    fi
    # A build of a fresh clone compiles what an earlier one compiled from the cache.
    # ccache takes a unit built on the precompiled Qt headers only when it may judge
    # the header by the flags it was made with (pch_defines, time_macros: no
    # __DATE__ or __TIME__ in it) and when one made moments ago counts
    # (include_file_mtime, include_file_ctime); without these, most units of the
    # suite would never come from the cache.
    if command -v ccache > /dev/null 2>&1; then
        launcher="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
        configure="$configure -DCMAKE_CXX_COMPILER_LAUNCHER=$launcher -DCMAKE_C_COMPILER_LAUNCHER=ccache"
    fi
    # shellcheck disable=SC2086
    cmake -S "$top" -B "$build" $configure
fi
cmake --build "$build" --parallel "$(nproc)" ${target:+--target "$target"}
