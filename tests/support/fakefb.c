/*
 * Preloaded into a program on the vornfb platform, this makes a regular file look
 * like the framebuffer device of a panel: the framebuffer ioctls on that file are
 * answered here.
 *   VORN_FAKEFB_PATH  the file
 *   VORN_FAKEFB_INFO  "XRES YRES BPP GRAYSCALE ROFF RLEN GOFF GLEN BOFF BLEN": the
 *                     description FBIOGET_VSCREENINFO gives (unset: none, as on a file)
 *   VORN_FAKEFB_LOG   each MXCFB_SEND_UPDATE as a line "SIZE LEFT TOP WIDTH HEIGHT
 *                     WAVEFORM MODE", SIZE being the request's (64 or 72 bytes)
 *   VORN_FAKEFB_FAIL  "1": every update request fails with EIO
 *   VORN_FAKEFB_TTY   a file that stands in for the console: KDGETMODE and
 *                     KDSETMODE read and write its mode as one digit ("0" text,
 *                     "1" graphics; an empty file is in text mode). Only calls
 *                     that a signal handler may make are used for it.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/kd.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* The part of both update layouts that comes first: region, waveform, mode. */
struct update_head {
    unsigned top, left, width, height;
    unsigned waveform, mode;
};

static int is_fake(int fd, const char *variable)
{
    const char *path = getenv(variable);
    char link[64], target[PATH_MAX], wanted[PATH_MAX];
    if (!path || !realpath(path, wanted))
        return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return strcmp(target, wanted) == 0;
}

static int describe(unsigned long request, void *into)
{
    const char *info = getenv("VORN_FAKEFB_INFO");
    unsigned v[10];
    if (!info || sscanf(info, "%u %u %u %u %u %u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        &v[7], &v[8], &v[9]) != 10) {
        errno = ENOTTY;
        return -1;
    }
    const unsigned line = (v[0] * v[2] + 7) / 8;
    if (request == FBIOGET_VSCREENINFO) {
        struct fb_var_screeninfo *var = into;
        memset(var, 0, sizeof *var);
        var->xres = var->xres_virtual = v[0];
        var->yres = var->yres_virtual = v[1];
        var->bits_per_pixel = v[2];
        var->grayscale = v[3];
        var->red.offset = v[4];
        var->red.length = v[5];
        var->green.offset = v[6];
        var->green.length = v[7];
        var->blue.offset = v[8];
        var->blue.length = v[9];
    } else {
        struct fb_fix_screeninfo *fix = into;
        memset(fix, 0, sizeof *fix);
        fix->line_length = line;
        fix->smem_len = line * v[1];
    }
    return 0;
}

static int record(unsigned long request, const void *from)
{
    const struct update_head *update = from;
    const char *path = getenv("VORN_FAKEFB_LOG");
    const char *fail = getenv("VORN_FAKEFB_FAIL");
    if (fail && strcmp(fail, "1") == 0) {
        errno = EIO;
        return -1;
    }
    FILE *log = path ? fopen(path, "a") : NULL;
    if (log) {
        fprintf(log, "%u %u %u %u %u %u %u\n", (unsigned)_IOC_SIZE(request), update->left, update->top, update->width,
                update->height, update->waveform, update->mode);
        fclose(log);
    }
    return 0;
}

static int console_mode(int fd, unsigned long request, void *argument)
{
    char digit = '0';
    if (request == KDGETMODE) {
        if (pread(fd, &digit, 1, 0) < 0)
            return -1;
        *(int *)argument = digit == '1' ? KD_GRAPHICS : KD_TEXT;
        return 0;
    }
    digit = (long)argument == KD_GRAPHICS ? '1' : '0';
    return pwrite(fd, &digit, 1, 0) == 1 ? 0 : -1;
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    if ((request == KDGETMODE || request == KDSETMODE) && is_fake(fd, "VORN_FAKEFB_TTY"))
        return console_mode(fd, request, argument);
    if (is_fake(fd, "VORN_FAKEFB_PATH")) {
        if (request == FBIOGET_VSCREENINFO || request == FBIOGET_FSCREENINFO)
            return describe(request, argument);
        if (_IOC_TYPE(request) == 'F' && _IOC_NR(request) == 0x2E)
            return record(request, argument);
    }
    static int (*real)(int, unsigned long, ...);
    if (!real)
        *(void **)&real = dlsym(RTLD_NEXT, "ioctl");
    return real(fd, request, argument);
}
