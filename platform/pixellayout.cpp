/*
 * Matches the bit fields a framebuffer driver reports against a fixed list of pixel layouts, and
 * maps each layout to its depth, a QImage format and a name for messages. Detection needs an exact
 * match of red, green and blue; anything else ends as Unsupported, for which the later lookups
 * give 0 bits, Format_Invalid and "nothing".
 */
#include "pixellayout.h"

#include <linux/fb.h>

namespace {

bool field(const fb_bitfield &bits, unsigned offset, unsigned length)
{
    return bits.offset == offset && bits.length == length && bits.msb_right == 0;
}

// Red, green and blue at these offsets, eight bits or as the depth has them.
bool channels(const fb_var_screeninfo &info, unsigned red, unsigned green, unsigned blue, unsigned greenLength,
              unsigned length)
{
    return field(info.red, red, length) && field(info.green, green, greenLength) && field(info.blue, blue, length);
}

} // namespace

PixelLayout PixelLayout::fromScreenInfo(const fb_var_screeninfo &info)
{
    switch (info.bits_per_pixel) {
    case 8:
        // grayscale above 1 is a FOURCC code of another format.
        return PixelLayout(info.grayscale == 1 ? Grey8 : Unsupported);
    case 16:
        if (info.grayscale != 0)
            break;
        // Red's five bits start at 11 and so fill bits 11 to 15, above green at 5 to 10 and blue
        // at 0 to 4. A 5-5-5 layout with red at 10 matches neither order and stays unsupported.
        if (channels(info, 11, 5, 0, 6, 5))
            return PixelLayout(Rgb565);
        if (channels(info, 0, 5, 11, 6, 5))
            return PixelLayout(Bgr565);
        break;
    case 24:
    case 32:
        if (info.grayscale != 0)
            break;
        // Only the colour fields are compared: transp is ignored, so a 32-bit mode matches whether
        // or not it reports alpha bits.
        if (channels(info, 16, 8, 0, 8, 8))
            return PixelLayout(info.bits_per_pixel == 24 ? Rgb888 : Xrgb8888);
        if (channels(info, 0, 8, 16, 8, 8))
            return PixelLayout(info.bits_per_pixel == 24 ? Bgr888 : Xbgr8888);
        break;
    default:
        break;
    }
    return PixelLayout();
}

PixelLayout PixelLayout::forDepth(int depth)
{
    switch (depth) {
    case 8: return PixelLayout(Grey8);
    case 16: return PixelLayout(Rgb565);
    case 24: return PixelLayout(Rgb888);
    case 32: return PixelLayout(Xrgb8888);
    default: return PixelLayout();
    }
}

QString PixelLayout::describe(const fb_var_screeninfo &info)
{
    const auto bits = [](const char *name, const fb_bitfield &f) {
        return QStringLiteral("%1 %2+%3%4").arg(QLatin1String(name)).arg(f.offset).arg(f.length)
                .arg(f.msb_right ? QStringLiteral(" msb right") : QString());
    };
    return QStringLiteral("%1 bits per pixel, grayscale %2, %3, %4, %5, %6")
            .arg(info.bits_per_pixel).arg(info.grayscale)
            .arg(bits("red", info.red), bits("green", info.green), bits("blue", info.blue),
                 bits("transp", info.transp));
}

int PixelLayout::bitsPerPixel() const
{
    switch (m_kind) {
    case Grey8: return 8;
    case Rgb565:
    case Bgr565: return 16;
    case Rgb888:
    case Bgr888: return 24;
    case Xrgb8888:
    case Xbgr8888: return 32;
    case Unsupported: break;
    }
    // A line length worked out from this would be zero as well, so isValid() has to be asked
    // first.
    return 0;
}

// Framebuffer fields count from the least significant bit of a little-endian pixel;
// QImage's 24-bit formats name their bytes in memory order.
QImage::Format PixelLayout::imageFormat() const
{
    // Rgb888 has blue at bit 0, so memory holds blue, green, red: what QImage calls BGR888. Both
    // 16-bit kinds give RGB16, so a caller has to look at kind() to know that BGR565 still needs
    // red and blue swapped.
    switch (m_kind) {
    case Grey8: return QImage::Format_Grayscale8;
    case Rgb565:
    case Bgr565: return QImage::Format_RGB16;
    case Rgb888: return QImage::Format_BGR888;
    case Bgr888: return QImage::Format_RGB888;
    case Xrgb8888: return QImage::Format_RGB32;
    case Xbgr8888: return QImage::Format_RGBX8888;
    case Unsupported: break;
    }
    return QImage::Format_Invalid;
}

QString PixelLayout::name() const
{
    switch (m_kind) {
    case Grey8: return QStringLiteral("8-bit grey");
    case Rgb565: return QStringLiteral("RGB565");
    case Bgr565: return QStringLiteral("BGR565");
    case Rgb888: return QStringLiteral("RGB888");
    case Bgr888: return QStringLiteral("BGR888");
    case Xrgb8888: return QStringLiteral("XRGB8888");
    case Xbgr8888: return QStringLiteral("XBGR8888");
    case Unsupported: break;
    }
    return QStringLiteral("nothing");
}
