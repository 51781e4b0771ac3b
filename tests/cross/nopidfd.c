/*
 * Preloaded into the ARM programs of a cross build while their tests run under
 * qemu-user, and only into them: the sandbox hands LD_PRELOAD to the emulated
 * programs through QEMU_SET_ENV, never to the build machine's own.
 *
 * qemu-user passes waitid(P_PIDFD) on to a kernel that knows it, but cannot run
 * clone(CLONE_PIDFD). Qt's QProcess takes the first as proof of the second, then
 * holds a child it never got, with pid -1, and sends SIGKILL to that pid when it
 * gives up. Answering P_PIDFD with EINVAL, as a kernel without pidfds does, makes
 * Qt start children with plain fork().
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

/* The build machine's programs that these start must not see a library they
 * cannot load; the emulated ones get it again from QEMU_SET_ENV. */
__attribute__((constructor)) static void forgetPreload(void)
{
    unsetenv("LD_PRELOAD");
}

int waitid(idtype_t idtype, id_t id, siginfo_t *info, int options)
{
    if ((int)idtype == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    static int (*next)(idtype_t, id_t, siginfo_t *, int);
    if (!next)
        *(void **)&next = dlsym(RTLD_NEXT, "waitid");
    return next(idtype, id, info, options);
}

long syscall(long number, ...)
{
    /* Every system call takes at most six word-sized arguments; the C library's
     * own syscall() reads six whatever the call. */
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);

    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = EINVAL;
        return -1;
    }
    static long (*next)(long, ...);
    if (!next)
        *(void **)&next = dlsym(RTLD_NEXT, "syscall");
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
