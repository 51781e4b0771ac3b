/*
 * The helpers of the virtual machine test, one program for the guest and the host:
 *   vornvm mode WIDTH HEIGHT DEPTH     sets /dev/fb0 to that mode (8: 8-bit grey),
 *                                      unless it is in it (a DRM driver's is fixed)
 *   vornvm dump OUT [FILE W H DEPTH]   the picture of /dev/fb0 (or of a panel file
 *                                      of vornfb's) as OUT: 8-bit grey or RGB888,
 *                                      the same for every pixel layout
 *   vornvm wait EXPECTED SECONDS       waits until /dev/fb0 shows EXPECTED (a dump)
 *   vornvm console                     "text" or "graphics": the mode of /dev/tty0
 *   vornvm touch WIDTH HEIGHT          a uinput touch screen of that size
 *                                      (multitouch protocol B, direct); then each
 *                                      line "X Y" of standard input is a tap
 * Pictures compare with each channel within 2 levels. Exit status 0 when done, 1
 * when not, 2 on wrong use.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/kd.h>
#include <linux/uinput.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

/* Raw framebuffer bytes come from read_fb or read_file, convert turns them into a struct picture
   of one or three bytes per pixel, and save or differences takes it from there. load brings a
   saved dump back into the same struct, which lets the wait command compare a fresh screen with an
   expected one. The mode and touch commands do not use pictures: they talk to the kernel through
   ioctls and, for taps, through input events. An error that a helper checks for ends the process
   in fail, so the helpers return no error codes. */
struct picture {
    int width, height, channels; /* channels: 1 grey, 3 RGB */
    unsigned char *pixels;
};

/* It prints the current errno, so call it straight after the failing call: another library call in
   between could replace the reason. */
static void fail(const char *what)
{
    fprintf(stderr, "vornvm: %s: %s\n", what, strerror(errno));
    exit(1);
}

/* Takes one channel out of a pixel value and brings it to the range 0 to 255, whatever its length
   in bits. */
static unsigned field(unsigned value, const struct fb_bitfield *f)
{
    if (f->length == 0)
        return 0;
    /* The mask keeps only this channel's bits: with offset 11 and length 5, 0xF800 gives 31. */
    const unsigned v = (value >> f->offset) & ((1u << f->length) - 1);
    /* Long channels lose their low bits. Short ones are scaled so that the largest value becomes
       255, and half the divisor is added to round: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, a
       5-bit 31 gives 255. */
    return f->length >= 8 ? v >> (f->length - 8) : (v * 255 + ((1u << f->length) - 1) / 2) / ((1u << f->length) - 1);
}

/* Any layout of a framebuffer's description as grey or RGB888. */
static struct picture convert(const unsigned char *bytes, int line, const struct fb_var_screeninfo *var)
{
    struct picture p = {(int)var->xres, (int)var->yres, var->grayscale ? 1 : 3, NULL};
    p.pixels = malloc((size_t)p.width * p.height * p.channels);
    /* Bytes per pixel, so 16 bits give 2 and 32 bits give 4; the depth has to be a multiple of 8. */
    const int step = (int)var->bits_per_pixel / 8;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            /* Rows are found by the line length in bytes, not by the width, because a driver may
               pad its rows. */
            const unsigned char *s = bytes + (size_t)y * line + (size_t)x * step;
            unsigned value = 0;
            /* The first byte is the lowest, which is what the bit offsets count from: the bytes 00
               F8 become 0xF800, full red in a 5-6-5 layout. */
            for (int i = 0; i < step; ++i)
                value |= (unsigned)s[i] << (8 * i);
            unsigned char *d = p.pixels + ((size_t)y * p.width + x) * p.channels;
            if (p.channels == 1) {
                /* Grey is taken straight from the lowest byte and the bit fields are not
                   consulted, so a grey description may leave them zero. */
                d[0] = (unsigned char)(value & 0xff);
            } else {
                d[0] = (unsigned char)field(value, &var->red);
                d[1] = (unsigned char)field(value, &var->green);
                d[2] = (unsigned char)field(value, &var->blue);
            }
        }
    }
    /* The pixels are on the heap and belong to the caller. */
    return p;
}

/* What vornfb writes into a panel file of that depth. */
static void file_layout(int width, int height, int depth, struct fb_var_screeninfo *var)
{
    memset(var, 0, sizeof *var);
    var->xres = (unsigned)width;
    var->yres = (unsigned)height;
    var->bits_per_pixel = (unsigned)depth;
    if (depth == 8) {
        var->grayscale = 1;
        return;
    }
    /* The layout for depths other than 8 and 16: blue is the lowest byte, then green, then red.
       Bits above 24 belong to no channel and are ignored. */
    struct fb_bitfield r = {16, 8, 0}, g = {8, 8, 0}, b = {0, 8, 0};
    if (depth == 16) {
        r = (struct fb_bitfield){11, 5, 0};
        g = (struct fb_bitfield){5, 6, 0};
        b = (struct fb_bitfield){0, 5, 0};
    }
    var->red = r;
    var->green = g;
    var->blue = b;
}

static struct picture read_fb(void)
{
    const int fd = open("/dev/fb0", O_RDONLY);
    if (fd < 0)
        fail("/dev/fb0");
    struct fb_var_screeninfo var;
    struct fb_fix_screeninfo fix;
    if (ioctl(fd, FBIOGET_VSCREENINFO, &var) || ioctl(fd, FBIOGET_FSCREENINFO, &fix))
        fail("framebuffer description");
    /* The visible rows start at yoffset, so the read has to cover the rows before them too: with
       yoffset 600 and yres 600 it takes 1200 lines. */
    const size_t size = (size_t)fix.line_length * (var.yoffset + var.yres);
    unsigned char *bytes = malloc(size);
    /* A short read counts as a failure, since the rest of the buffer would be uninitialised. */
    if (pread(fd, bytes, size, 0) != (ssize_t)size)
        fail("reading /dev/fb0");
    close(fd);
    /* Starts at the first visible row, so the picture is what the panel shows and not the start of
       the memory. */
    struct picture p = convert(bytes + (size_t)var.yoffset * fix.line_length, (int)fix.line_length, &var);
    free(bytes);
    return p;
}

static struct picture read_file(const char *path, int width, int height, int depth)
{
    struct fb_var_screeninfo var;
    file_layout(width, height, depth, &var);
    /* Rows in a panel file have no padding: 800 pixels of 16 bits are 1600 bytes. */
    const size_t line = (size_t)width * depth / 8, size = line * height;
    /* Zeroed because a file shorter than the picture is accepted: the pixels it lacks come out as
       0. */
    unsigned char *bytes = calloc(1, size);
    const int fd = open(path, O_RDONLY);
    if (fd < 0 || pread(fd, bytes, size, 0) < 0)
        fail(path);
    close(fd);
    struct picture p = convert(bytes, (int)line, &var);
    free(bytes);
    return p;
}

/* A dump: "P5"/"P6" netpbm, so that any viewer shows it. */
static void save(const struct picture *p, const char *path)
{
    FILE *out = fopen(path, "wb");
    if (!out)
        fail(path);
    fprintf(out, "P%d\n%d %d\n255\n", p->channels == 1 ? 5 : 6, p->width, p->height);
    fwrite(p->pixels, 1, (size_t)p->width * p->height * p->channels, out);
    /* Buffered bytes may be written only at the close, so a write error can first show here. */
    if (fclose(out))
        fail(path);
}

static struct picture load(const char *path)
{
    struct picture p = {0, 0, 0, NULL};
    FILE *in = fopen(path, "rb");
    int kind = 0, max = 0;
    /* fgetc takes exactly the one newline after the header. White space at the end of the format
       would also swallow first pixels whose values happen to be white space characters. */
    if (!in || fscanf(in, "P%d %d %d %d", &kind, &p.width, &p.height, &max) != 4 || fgetc(in) == EOF)
        fail(path);
    p.channels = kind == 5 ? 1 : 3;
    const size_t size = (size_t)p.width * p.height * p.channels;
    p.pixels = malloc(size);
    if (fread(p.pixels, 1, size, in) != size)
        fail(path);
    fclose(in);
    return p;
}

/* Pixels that differ by more than 2 levels in a channel; -1: not the same size. */
static long differences(const struct picture *a, const struct picture *b)
{
    /* A grey picture never matches an RGB one, even at equal width and height. */
    if (a->width != b->width || a->height != b->height || a->channels != b->channels)
        return -1;
    long count = 0;
    const size_t pixels = (size_t)a->width * a->height;
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < a->channels; ++c) {
            /* The bytes are promoted to int, so the difference may be negative before abs: 3
               against 5 passes, 3 against 6 counts. */
            if (abs(a->pixels[i * a->channels + c] - b->pixels[i * a->channels + c]) > 2) {
                ++count;
                /* One channel is enough: a pixel counts once however many of its channels differ. */
                break;
            }
        }
    }
    return count;
}

/* Seconds on the monotonic clock, so that setting the system time does not stretch or cut a wait. */
static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static void pause_ms(int ms)
{
    /* The nanoseconds must stay below one second, hence the split: 1500 ms is 1 s and 500000000
       ns. */
    const struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int mode(int width, int height, int depth)
{
    const int fd = open("/dev/fb0", O_RDWR);
    struct fb_var_screeninfo var;
    if (fd < 0 || ioctl(fd, FBIOGET_VSCREENINFO, &var))
        fail("/dev/fb0");
    const int already = var.xres == (unsigned)width && var.yres == (unsigned)height
            && var.bits_per_pixel == (unsigned)depth && var.grayscale == (depth == 8);
    if (already)
        goto done;
    /* The virtual size equals the visible one and the offsets are 0, so the picture begins at the
       first row of the memory. */
    var.xres = var.xres_virtual = (unsigned)width;
    var.yres = var.yres_virtual = (unsigned)height;
    var.xoffset = var.yoffset = 0;
    var.bits_per_pixel = (unsigned)depth;
    var.grayscale = depth == 8;
    var.activate = FB_ACTIVATE_NOW;
    /* The driver may adjust what it is asked for, so the description is read back; the line
       printed and the result below go by what is really set. */
    if (ioctl(fd, FBIOPUT_VSCREENINFO, &var) || ioctl(fd, FBIOGET_VSCREENINFO, &var))
        fail("setting the mode");
done:
    printf("%ux%u, %u bits, grayscale %u, red %u+%u, green %u+%u, blue %u+%u\n", var.xres, var.yres,
           var.bits_per_pixel, var.grayscale, var.red.offset, var.red.length, var.green.offset, var.green.length,
           var.blue.offset, var.blue.length);
    return var.xres == (unsigned)width && var.yres == (unsigned)height && var.bits_per_pixel == (unsigned)depth
                   && var.grayscale == (depth == 8)
               ? 0 : 1;
}

static void emit_event(int fd, int type, int code, int value)
{
    struct input_event e;
    memset(&e, 0, sizeof e);
    e.type = (unsigned short)type;
    e.code = (unsigned short)code;
    e.value = value;
    if (write(fd, &e, sizeof e) != sizeof e)
        fail("uinput");
}

/* Describes one axis; its minimum stays 0 from the memset, so a width of 800 gives 0 to 799. */
static void axis(int fd, int code, int maximum)
{
    struct uinput_abs_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.code = (unsigned short)code;
    setup.absinfo.maximum = maximum;
    if (ioctl(fd, UI_ABS_SETUP, &setup))
        fail("uinput axis");
}

static int touch(int width, int height)
{
    const int fd = open("/dev/uinput", O_WRONLY);
    if (fd < 0)
        fail("/dev/uinput");
    /* Event types, keys and axes have to be declared before UI_DEV_CREATE, because they are fixed
       once the device exists. */
    ioctl(fd, UI_SET_EVBIT, EV_KEY);
    ioctl(fd, UI_SET_KEYBIT, BTN_TOUCH);
    ioctl(fd, UI_SET_EVBIT, EV_ABS);
    const int codes[] = {ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID};
    for (size_t i = 0; i < sizeof codes / sizeof *codes; ++i)
        ioctl(fd, UI_SET_ABSBIT, codes[i]);
    ioctl(fd, UI_SET_PROPBIT, INPUT_PROP_DIRECT);
    axis(fd, ABS_X, width - 1);
    axis(fd, ABS_Y, height - 1);
    axis(fd, ABS_MT_POSITION_X, width - 1);
    axis(fd, ABS_MT_POSITION_Y, height - 1);
    /* A maximum of 9 means ten slots, 0 to 9; the taps below use slot 0 only. */
    axis(fd, ABS_MT_SLOT, 9);
    axis(fd, ABS_MT_TRACKING_ID, 65535);
    struct uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_VIRTUAL;
    strcpy(setup.name, "vorn touch screen");
    if (ioctl(fd, UI_DEV_SETUP, &setup) || ioctl(fd, UI_DEV_CREATE))
        fail("uinput device");
    printf("ready\n");
    /* Output to a pipe is buffered, so without the flush a caller waiting for this line would not
       see it. */
    fflush(stdout);
    int x, y, id = 1;
    /* Ends at the end of the input or at the first thing that is not a number. */
    while (scanf("%d %d", &x, &y) == 2) {
        /* The slot comes first because the multitouch events after it apply to the selected slot.
           A new tracking id starts a new contact there, so each tap gets its own. */
        emit_event(fd, EV_ABS, ABS_MT_SLOT, 0);
        emit_event(fd, EV_ABS, ABS_MT_TRACKING_ID, id++);
        emit_event(fd, EV_ABS, ABS_MT_POSITION_X, x);
        emit_event(fd, EV_ABS, ABS_MT_POSITION_Y, y);
        emit_event(fd, EV_KEY, BTN_TOUCH, 1);
        /* The same position again on the single-touch axes, for readers that do not follow the
           slots. */
        emit_event(fd, EV_ABS, ABS_X, x);
        emit_event(fd, EV_ABS, ABS_Y, y);
        /* Readers take the events up to here as one change, so press and position arrive together. */
        emit_event(fd, EV_SYN, SYN_REPORT, 0);
        pause_ms(60); /* a finger's press lasts */
        /* Tracking id -1 lifts the contact; slot 0 is still the selected one. */
        emit_event(fd, EV_ABS, ABS_MT_TRACKING_ID, -1);
        emit_event(fd, EV_KEY, BTN_TOUCH, 0);
        emit_event(fd, EV_SYN, SYN_REPORT, 0);
        printf("tapped %d %d\n", x, y);
        fflush(stdout);
    }
    ioctl(fd, UI_DEV_DESTROY);
    return 0;
}

int main(int argc, char **argv)
{
    const char *command = argc > 1 ? argv[1] : "";
    if (!strcmp(command, "mode") && argc == 5)
        return mode(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (!strcmp(command, "dump") && (argc == 3 || argc == 7)) {
        struct picture p = argc == 3 ? read_fb() : read_file(argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
        save(&p, argv[2]);
        return 0;
    }
    if (!strcmp(command, "wait") && argc == 4) {
        struct picture expected = load(argv[2]);
        /* Also the number printed when the sizes differ or when no picture was taken. */
        long different = -1;
        /* The time is checked before each picture, so with 0 seconds none is taken and the command
           fails. */
        for (const double end = now() + atof(argv[3]); now() < end; pause_ms(100)) {
            struct picture p = read_fb();
            different = differences(&p, &expected);
            free(p.pixels);
            if (different == 0)
                return 0;
        }
        printf("%ld pixels differ\n", different);
        return 1;
    }
    if (!strcmp(command, "console") && argc == 2) {
        const int fd = open("/dev/tty0", O_RDONLY);
        int kd = -1;
        if (fd < 0 || ioctl(fd, KDGETMODE, &kd))
            fail("/dev/tty0");
        printf("%s\n", kd == KD_TEXT ? "text" : "graphics");
        return 0;
    }
    if (!strcmp(command, "touch") && argc == 4)
        return touch(atoi(argv[2]), atoi(argv[3]));
    fprintf(stderr, "usage: vornvm mode|dump|wait|console|touch ...\n");
    return 2;
}
