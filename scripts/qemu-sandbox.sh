#!/bin/sh
# Runs a program of an ARM cross build under qemu-user, the way ctest runs every test
# of such a build, without risk to the rest of the machine:
#  - in a PID namespace of its own: under qemu-user, Qt 5's QProcess can end up
#    sending SIGKILL to pid -1, which outside a namespace means every process root
#    may signal;
#  - with qemu registered for ARM executables in a binfmt_misc of its own, so that
#    ARM programs started by the test, directly or through a shell, run as they would
#    on a machine with qemu-user-static set up, while the machine's own
#    registrations stay as they are;
#  - with a library preloaded into the ARM programs only (tests/cross/nopidfd.c).
#
#   scripts/qemu-sandbox.sh aarch64|arm PRELOAD PROGRAM [ARGUMENTS...]
set -eu

if [ "${1-}" != --inside ]; then
    if [ $# -lt 3 ]; then
        echo "usage: $0 aarch64|arm PRELOAD PROGRAM [ARGUMENTS...]" >&2
        exit 2
    fi
    # A user namespace gives the sandbox its own binfmt_misc. For root, every user
    # is the same inside as outside: tests act as an ordinary user too (setfsuid),
    # which a namespace that knows only root cannot do. Only a process outside can
    # write such a map, so a helper waits until unshare has made the namespace.
    # Anyone else is root inside, and only that.
    map=--map-root-user
    if [ "$(id -u)" -eq 0 ]; then
        map=""
        outside=$(readlink /proc/self/ns/user)
        (
            while [ "$(readlink /proc/$$/ns/user 2>/dev/null)" = "$outside" ]; do sleep 0.01; done
            echo "0 0 4294967295" > /proc/$$/uid_map
            echo "0 0 4294967295" > /proc/$$/gid_map
        ) &
    fi
    # --kill-child ends everything inside when the run is ended from outside (a
    # ctest time-out).
    exec unshare --user $map --mount --pid --fork --mount-proc --kill-child "$0" --inside "$@"
fi
shift
n=0
until [ -n "$(cat /proc/self/uid_map)" ] && [ -n "$(cat /proc/self/gid_map)" ]; do
    n=$((n + 1))
    if [ $n -gt 1000 ]; then
        echo "qemu-sandbox: the namespace got no user map" >&2
        exit 1
    fi
    sleep 0.01
done
qemu=$1
preload=$2
shift 2

if [ $$ -ne 1 ]; then
    echo "qemu-sandbox: not in a PID namespace of its own; refusing to run" >&2
    exit 1
fi
conf=/usr/lib/binfmt.d/qemu-$qemu.conf
if [ ! -r "$conf" ]; then
    echo "qemu-sandbox: $conf is missing: install qemu-user-static" >&2
    exit 1
fi
case $preload in
*,*)
    # QEMU_SET_ENV separates its settings with commas.
    echo "qemu-sandbox: the build directory must not contain a comma: $preload" >&2
    exit 1 ;;
esac

# Linux before 6.7 has one binfmt_misc for the whole machine, which a sandbox cannot
# have; then the machine's own registration has to run the ARM programs.
if mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
    grep -v '^#' "$conf" > /proc/sys/fs/binfmt_misc/register
elif [ ! -e /proc/sys/fs/binfmt_misc/qemu-$qemu ]; then
    echo "qemu-sandbox: no binfmt_misc of its own here; relying on the machine's" \
         "registration of qemu-$qemu (update-binfmts --enable qemu-$qemu)" >&2
fi

export QEMU_SET_ENV="LD_PRELOAD=$preload"
# Not exec: the shell stays process 1 of the namespace and reaps what is orphaned
# there, so the test program has no other processes' children to mind.
"$@"
