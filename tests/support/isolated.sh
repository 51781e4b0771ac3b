#!/bin/sh
# Runs a command in a PID namespace and a session of its own, for tests whose
# programs signal their process group (kill 0) or end process groups: nothing they
# send reaches the test runner or anything else on the machine, and whatever they
# leave running ends with the namespace. A namespace alone is not enough, since
# kill 0 from inside one still reaches the members of its process group outside.
#
# The namespace's first process is a shell that waits for the command and reaps
# what is left to it meanwhile, so that the command is not the namespace's init,
# which would take no signal that it has no handler for. The exit status is the
# command's (128 + n after signal n).
#
#   isolated.sh COMMAND [ARGUMENT]...
set -eu
# Without root, a user namespace of its own gives the rights for the others.
user=""
[ "$(id -u)" -eq 0 ] || user="--map-root-user"
# shellcheck disable=SC2016
exec unshare $user --pid --fork --mount-proc --kill-child \
    sh -c 'setsid "$@"; status=$?; exit "$status"' sh "$@"
