#ifndef PIXELLAYOUT_H
#define PIXELLAYOUT_H

#include <QImage>
#include <QString>

struct fb_var_screeninfo;

// How a framebuffer keeps a pixel, as its driver describes it, and the QImage format
// whose bytes are the same (BGR565 has none: it is RGB565 with red and blue swapped).
class PixelLayout
{
public:
    enum Kind { Unsupported, Grey8, Rgb565, Bgr565, Rgb888, Bgr888, Xrgb8888, Xbgr8888 };

    PixelLayout() = default;
    explicit PixelLayout(Kind kind) : m_kind(kind) {}
    static PixelLayout fromScreenInfo(const fb_var_screeninfo &info);
    // A regular file's, from depth=: the layouts most drivers report at that depth.
    static PixelLayout forDepth(int depth);
    // bits_per_pixel, grayscale and the bit fields, for a message.
    static QString describe(const fb_var_screeninfo &info);

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Unsupported; }
    int bitsPerPixel() const;
    QImage::Format imageFormat() const;
    QString name() const;

private:
    Kind m_kind = Unsupported;
};

#endif
