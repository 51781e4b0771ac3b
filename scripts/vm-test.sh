#!/bin/sh
# The suite on a real kernel: Debian's own kernel in a virtual machine (qemu, full
# emulation), with Linux's virtual framebuffer (vfb; on arm64, whose Debian kernel
# has none, virtio-gpu's framebuffer, 32 bits only) and a uinput touch screen, the
# bundle in a root of the C library and a static busybox. The guest (tests/vm/
# init.sh) runs the programs through vornfb on /dev/fb0 and compares what the
# framebuffer shows with what the same programs of the host's bundle draw on a
# panel file; the taps land where the host measured the targets. Every program,
# in the guest and on the host, carries the test kit's remote control, which says
# when the program has handled what it was sent and drawn what follows.
#
#   scripts/vm-test.sh [amd64|arm64]
#
# FULL=1: both panel sizes, four rotations and four depths (else 600x800 at 0 and
# 90, 8-bit grey and 32 bits). VM_TIMEOUT: the seconds the machine may run (600,
# or 3600 with FULL=1). What the guest said is in build/vm/ARCH/console.log, the
# pictures that differed in build/vm/ARCH/pictures/.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-amd64}
host=$(dpkg --print-architecture)
fail() { echo "vm-test: $*" >&2; exit 1; }

case $arch in
    amd64) qemu=qemu-system-x86_64 qemu_package=qemu-system-x86 cc_prefix="" console=ttyS0
           machine="-M q35 -cpu max" framebuffer="vfb" ;;
    arm64) qemu=qemu-system-aarch64 qemu_package=qemu-system-arm cc_prefix=aarch64-linux-gnu- console=ttyAMA0
           machine="-M virt -cpu max" framebuffer="virtio_pci virtio-gpu" ;;
    *) fail "ARCH is amd64 or arm64" ;;
esac
if [ "$arch" = "$host" ]; then guest_build=$top/build; else guest_build=$top/build-$arch; fi
host_build=$top/build
work=$host_build/vm/$arch
debs=$host_build/vm/debs
if [ -n "${FULL:-}" ]; then
    sizes="600x800 1404x1872" rotations="0 90 180 270" depths="8 16 24 32" timeout=${VM_TIMEOUT:-3600}
else
    sizes="600x800" rotations="0 90" depths="8 32" timeout=${VM_TIMEOUT:-600}
fi
# A DRM driver's framebuffer keeps the mode the machine gave it: one boot for each
# panel's size, at 32 bits.
[ "$framebuffer" = vfb ] || depths=32

missing=""
command -v "$qemu" >/dev/null || missing="$missing $qemu_package"
command -v cpio >/dev/null || missing="$missing cpio"
[ -z "$cc_prefix" ] || command -v "${cc_prefix}gcc" >/dev/null || missing="$missing gcc-aarch64-linux-gnu"
if [ -n "$missing" ]; then
    echo "vm-test: installing$missing"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q $missing >&2
fi

rm -rf "$work"
mkdir -p "$work/root/vm/modules.d" "$work/pictures" "$debs"
mkdir -m 700 "$work/runtime"
root=$work/root

# Packages, fetched once: the kernel that the meta-package names, busybox; the C
# library as the bundle test takes it, from the set-up's cache.
fetch() { # PACKAGE: its .deb in $debs
    deb=$(ls "$debs/${1%%:*}"_*"_$arch.deb" 2>/dev/null | head -n 1)
    if [ -z "$deb" ]; then
        (cd "$debs" && apt-get download -q "$1" >&2)
        deb=$(ls "$debs/${1%%:*}"_*"_$arch.deb" | head -n 1)
    fi
    echo "$deb"
}
kernel_package=$(apt-cache depends "linux-image-$arch:$arch" | sed -n 's/^ *Depends: //p' | sed 's/:.*//' | head -n 1)
[ -n "$kernel_package" ] || fail "no kernel package for $arch"
dpkg-deb -x "$(fetch "$kernel_package:$arch")" "$work/kernel"
dpkg-deb -x "$(fetch "busybox-static:$arch")" "$work/busybox"
sh "$top/tests/bundle/bareroot.sh" "$arch" "$root"
mkdir -p "$root/bin"
cp "$work/busybox/bin/busybox" "$root/bin/busybox"
vmlinuz=$(ls "$work"/kernel/boot/vmlinuz-* | head -n 1)

# vfb, uinput and evdev, each after the modules it needs.
modules=$(ls -d "$work"/kernel/lib/modules/*)
: >"$root/vm/modules"
add_module() {
    # Each call has its own, however deep the dependencies go (dash and busybox
    # know local).
    local file needed
    grep -qx "$1.ko" "$root/vm/modules" && return
    grep -qx "$(echo "$1" | tr _ -).ko" "$root/vm/modules" && return
    file=$(find "$modules" -name "$1.ko" -o -name "$(echo "$1" | tr _ -).ko" | head -n 1)
    if [ -z "$file" ]; then
        grep -q "/$1.ko" "$modules/modules.builtin" || fail "$kernel_package has no $1, neither a module nor built in"
        return
    fi
    for needed in $(tr '\0' '\n' <"$file" | sed -n 's/^depends=//p' | tr ',' ' '); do
        add_module "$needed"
    done
    cp "$file" "$root/vm/modules.d/"
    echo "${file##*/}" >>"$root/vm/modules"
}
for module in $framebuffer uinput evdev; do
    add_module $module
done

# The bundle of the build for the machine, and of the host's build, which draws
# the pictures the guest's must equal.
[ -x "$guest_build/menu/vornmenu" ] || fail "no build in $guest_build (make build, or make cross ARCH=$arch)"
bundle=$(sh "$top/scripts/bundle.sh" "$guest_build" "$work" | tail -n 1)
mkdir -p "$root/opt"
tar -xzf "$bundle" -C "$root/opt"
if [ "$guest_build" = "$host_build" ]; then
    hostvorn=$root/opt/vorn
else
    mkdir -p "$work/host"
    hostbundle=$(sh "$top/scripts/bundle.sh" "$host_build" "$work/host" | tail -n 1)
    tar -xzf "$hostbundle" -C "$work/host"
    hostvorn=$work/host/vorn
fi

# The remote control of the test kit beside a bundle unpacked in TOP: a copy of the
# library of the build that made the bundle, which finds the bundle's own Qt by a
# RUNPATH relative to itself, as the bundle's binaries do. LIBRARY TOP
add_remote_control() {
    [ -f "$1" ] || fail "no remote control library $1 (the test kit of that build makes it)"
    mkdir -p "$2/testkit"
    cp "$1" "$2/testkit/"
    # shellcheck disable=SC2016
    patchelf --set-rpath '$ORIGIN/../vorn/lib' "$2/testkit/${1##*/}"
}
remote_control=libvornremotecontrol.so
add_remote_control "$guest_build/tests/support/$remote_control" "$root/opt"
[ "$guest_build" = "$host_build" ] || add_remote_control "$host_build/tests/support/$remote_control" "$work/host"
host_remote_control=${hostvorn%/vorn}/testkit/$remote_control

mkdir -p "$root/vm/bin"
"${cc_prefix}gcc" -O2 -static -o "$root/vm/bin/vornvm" "$top/tests/vm/vornvm.c"
cc -O2 -o "$work/vornvm" "$top/tests/vm/vornvm.c"
cp "$top/tests/vm/init.sh" "$root/init"
chmod +x "$root/init"

menu="Reading:book.png Terminal:execute.png Power_off:poweroff.png -infotext=Choose_an_action"
# The assignments alone: the caller's environment (make's MAKEFLAGS among it) may
# hold words that env would take for its options.
host_env() { # SIZE DEPTH ROTATION FILE
    echo "-u DISPLAY -u WAYLAND_DISPLAY QT_PLUGIN_PATH=$host_build/plugins QT_QPA_FB_DISABLE_INPUT=1" \
        "QT_QPA_PLATFORM=vornfb:fb=$4:size=$1:depth=$2:rotation=$3 XDG_RUNTIME_DIR=$work/runtime"
}
# What a program of the host's bundle draws on a panel file, once it has settled: it
# says so through its remote control, asked on a FIFO that this shell keeps open, so
# that a line written before the program opens it waits there.
# NAME PANEL DEPTH ROTATION PROGRAM ARGUMENTS...
mkfifo "$work/remote"
exec 4<>"$work/remote"
answers=0
draw() {
    name=$1 panel=$2 depth=$3 rotation=$4
    shift 4
    file=$work/panel
    : >"$file"
    answers=$((answers + 1))
    answer=$work/settled-$answers.png
    # shellcheck disable=SC2046
    env $(host_env "$panel" "$depth" "$rotation" "$file") LD_PRELOAD="$host_remote_control" \
        VORN_REMOTE="$work/remote" "$@" >/dev/null 2>&1 &
    pid=$!
    echo "settled $answer" >&4
    deadline=$(($(date +%s) + 60))
    while [ ! -e "$answer" ]; do
        kill -0 "$pid" 2>/dev/null || fail "$name ended before it had drawn"
        [ "$(date +%s)" -lt "$deadline" ] || { kill "$pid"; fail "$name did not settle in 60 seconds"; }
        # The program writes the file; nothing else to wait on.
        sleep 0.1
    done
    "$work/vornvm" dump "$dir/$name.pnm" "$file" "${panel%x*}" "${panel#*x}" "$depth"
    # Nothing to read from /dev/null: a panel all black.
    "$work/vornvm" dump "$work/black.pnm" /dev/null "${panel%x*}" "${panel#*x}" "$depth"
    ! cmp -s "$dir/$name.pnm" "$work/black.pnm" || { kill "$pid"; fail "$name draws nothing"; }
    kill "$pid"
    wait "$pid" || true
}

: >"$root/vm/cases"
for size in $sizes; do
    width=${size%x*} height=${size#*x}
    # The targets at this size, as the programs' windows lay them out.
    : >"$work/points"
    for tool in "menu $menu" terminal viewer; do
        : >"$work/panel"
        # shellcheck disable=SC2046,SC2086
        env $(host_env "$size" 32 0 "$work/panel") "$host_build/tools/tappoints-"$tool >>"$work/points" 2>"$work/tappoints.log" \
            || fail "no tap points at $size: $(cat "$work/tappoints.log")"
    done
    for rotation in $rotations; do
        if [ $((rotation % 180)) -eq 0 ]; then panel=$size; else panel=${height}x$width; fi
        for depth in $depths; do
            case=$size-$rotation-$depth
            dir=$root/vm/$case
            mkdir -p "$dir"
            echo "$case ${panel%x*} ${panel#*x} $depth $rotation" >>"$root/vm/cases"
            echo "$case ${panel%x*} ${panel#*x} $depth $rotation" >>"$root/vm/cases-$panel"
            # Screen points on the panel, as it is mounted.
            awk -F '\t' -v r="$rotation" -v w="$width" -v h="$height" '{
                x = $2; y = $3
                if (r == 90) { px = y; py = w - 1 - x }
                else if (r == 180) { px = w - 1 - x; py = h - 1 - y }
                else if (r == 270) { px = h - 1 - y; py = x }
                else { px = x; py = y }
                print $1 "\t" px " " py }' "$work/points" >"$dir/points"
            # shellcheck disable=SC2086
            draw menu "$panel" "$depth" "$rotation" "$hostvorn/vornmenu" $menu -autoselectafter=600
            draw terminal "$panel" "$depth" "$rotation" "$hostvorn/vnterminal"
            draw viewer "$panel" "$depth" "$rotation" "$hostvorn/vornmessage" -f "$hostvorn/reading.txt"
        done
    done
done

exec 4>&-

(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initrd.gz"

# The machine runs until the guest powers it off; what it says comes on the serial
# console, which is all this waits for. BOOT CASES [QEMU OPTIONS]...
boot() {
    name=$1 cases=$2
    shift 2
    log=$work/console-$name.log
    : >"$log"
    echo "vm-test: booting $kernel_package ($arch) with $(wc -l <"$root/vm/$cases") cases"
    # shellcheck disable=SC2086
    "$qemu" $machine -smp 2 -m 2048 -nographic -no-reboot -monitor none -serial "file:$log" \
        -kernel "$vmlinuz" -initrd "$work/initrd.gz" "$@" \
        -append "console=$console panic=-1 quiet rdinit=/init vorncases=$cases" </dev/null >"$work/qemu.log" 2>&1 &
    qemupid=$!
    trap 'kill "$qemupid" 2>/dev/null || true' EXIT
    deadline=$(($(date +%s) + timeout))
    while ! grep -q 'VORN DONE' "$log"; do
        if ! kill -0 "$qemupid" 2>/dev/null; then
            cat "$work/qemu.log" >&2
            tail -n 30 "$log" >&2
            fail "the machine ended before the guest was done"
        fi
        if [ "$(date +%s)" -ge "$deadline" ]; then
            kill "$qemupid"
            wait "$qemupid" || true
            tail -n 30 "$log" >&2
            fail "the guest was not done after $timeout seconds"
        fi
        # The guest's lines arrive in a file; nothing else to wait on.
        sleep 1
    done
    wait "$qemupid" || true
    trap - EXIT
}
if [ "$framebuffer" = vfb ]; then
    boot all cases
else
    for cases in "$root"/vm/cases-*; do
        panel=${cases##*/cases-}
        boot "$panel" "${cases##*/}" -device "virtio-gpu-pci,xres=${panel%x*},yres=${panel#*x}"
    done
fi
cat "$work"/console-*.log >"$work/console.log"
log=$work/console.log

# The console's own escapes may come before a line.
tr -d '\r' <"$log" | sed 's/.*\(VORN .*\)/\1/' | awk -v dir="$work/pictures" '
    /^VORN PICTURE / { name = dir "/" $3 ".pnm.gz.b64"; next }
    /^VORN END/ { close(name); name = ""; next }
    name != "" { print > name; next }
    /^VORN (ok|FAIL)/ { print }'
for encoded in "$work"/pictures/*.b64; do
    [ -e "$encoded" ] || continue
    base64 -d "$encoded" | gunzip >"${encoded%.gz.b64}" && rm "$encoded"
done
failures=$(grep -c 'VORN FAIL' "$log" || true)
[ "$failures" -eq 0 ] || fail "$failures failed; the pictures shown are in $work/pictures"
echo "vm-test: all passed"
