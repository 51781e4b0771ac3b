#!/bin/sh
# Runs command lines on this machine as it would be after `dpkg -i PACKAGE`, each from
# a login shell with the default environment, without changing the machine: in a
# mount namespace of its own the machine's directories are seen through overlays
# whose changes go to a tmpfs; dpkg installs the package there and the commands run
# in turn chrooted into it, where the package is /tmp/package.deb (for a reinstall or
# an upgrade). Command N leaves its standard output, standard error and
# exit status in RESULTS/N.out, N.err and N.status. Needs root.
#
#   withpackage.sh PACKAGE RESULTS COMMAND-LINE...
set -eu

if [ "${1-}" != --inside ]; then
    if [ $# -lt 3 ]; then
        echo "usage: withpackage.sh PACKAGE RESULTS COMMAND-LINE..." >&2
        exit 2
    fi
    space=$(mktemp -d)
    status=0
    unshare --mount --propagation private "$0" --inside "$space" "$@" || status=$?
    rmdir "$space"
    exit $status
fi
space=$2
package=$3
results=$(cd "$4" && pwd)
shift 4

# A new root in a tmpfs, seen only in this namespace: the machine's directories
# that dpkg and the programs use as overlays that keep their changes here, the
# kernel's file systems as they are. One overlay per directory, because one of the
# whole root would have to show what is mounted below it.
mount -t tmpfs -o mode=0755 vorn-package "$space"
root=$space/root
mkdir "$root" "$space/changes"
for entry in /*; do
    name=${entry#/}
    if [ -L "$entry" ]; then
        cp -P "$entry" "$root/$name"
        continue
    fi
    [ -d "$entry" ] || continue
    mkdir "$root/$name"
    case $name in
        usr|etc|var|opt|root|bin|sbin|lib*)
            upper=$space/changes/$name
            mkdir "$upper" "$upper.work"
            # In a user namespace (the sandbox of a cross build's tests) the
            # overlay keeps its marks in user.* attributes.
            layers="lowerdir=$entry,upperdir=$upper,workdir=$upper.work"
            mount -t overlay overlay -o "$layers,userxattr" "$root/$name" 2>/dev/null ||
                mount -t overlay overlay -o "$layers" "$root/$name" ;;
        proc) mount -t proc proc "$root/proc" ;;
        dev) mount --rbind /dev "$root/dev" ;;
        tmp) mount -t tmpfs -o mode=1777 tmp "$root/tmp" ;;
        run) mount -t tmpfs -o mode=0755 run "$root/run" ;;
    esac
done
cp "$package" "$root/tmp/package.deb"

if ! chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        dpkg -i /tmp/package.deb > "$space/dpkg.log" 2>&1; then
    cat "$space/dpkg.log" >&2
    exit 1
fi

n=0
for command in "$@"; do
    n=$((n + 1))
    status=0
    chroot "$root" /usr/bin/env -i HOME=/root /bin/sh -lc "$command" \
        > "$results/$n.out" 2> "$results/$n.err" < /dev/null || status=$?
    echo "$status" > "$results/$n.status"
done
