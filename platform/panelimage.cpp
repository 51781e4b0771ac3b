#include "panelimage.h"

#include <QTransform>

#include <climits>
#include <cstring>

namespace {

// Colours other than greys that are remembered: a few icons' worth.
const int knownColourBits = 12;

inline quint32 slotOf(QRgb colour)
{
    return (colour * 2654435761u) >> (32 - knownColourBits);
}

} // namespace

PanelImage::PanelImage(uchar *bits, const QSize &panelSize, int bytesPerLine, PixelLayout layout, int rotation)
    : m_bits(bits), m_panelSize(panelSize), m_bytesPerLine(bytesPerLine), m_layout(layout), m_rotation(rotation),
      m_colours(size_t(1) << knownColourBits, Known{0, 0})
{
    // The greys as QImage converts them, once; every later redraw looks them up.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int grey = 0; grey < 256; ++grey)
        ramp.setPixel(grey, 0, qRgb(grey, grey, grey));
    for (int grey = 0; grey < 256; ++grey)
        m_greys[grey] = converted(ramp.pixel(grey, 0));
}

QSize PanelImage::screenSize() const
{
    return m_rotation % 180 ? m_panelSize.transposed() : m_panelSize;
}

QRect PanelImage::toPanel(const QRect &area) const
{
    const QSize screen = screenSize();
    switch (m_rotation) {
    case 90:
        return QRect(area.y(), screen.width() - area.x() - area.width(), area.height(), area.width());
    case 180:
        return QRect(screen.width() - area.x() - area.width(), screen.height() - area.y() - area.height(),
                     area.width(), area.height());
    case 270:
        return QRect(screen.height() - area.y() - area.height(), area.x(), area.height(), area.width());
    default:
        return area;
    }
}

// The panel's bytes for one colour, as QImage's own conversion makes them, so that
// the panel holds what a converted screenshot would.
quint32 PanelImage::converted(QRgb colour) const
{
    QImage one(1, 1, QImage::Format_RGB32);
    one.setPixel(0, 0, colour);
    one = one.convertToFormat(m_layout.imageFormat());
    if (m_layout.kind() == PixelLayout::Bgr565)
        one = one.rgbSwapped();
    quint32 bytes = 0;
    std::memcpy(&bytes, one.constBits(), size_t(m_layout.bitsPerPixel() / 8));
    return bytes;
}

inline quint32 PanelImage::pixel(QRgb colour)
{
    if ((((colour >> 8) ^ colour) & 0xffff) == 0)
        return m_greys[colour & 0xff];
    const QRgb opaque = colour | 0xff000000;
    Known &known = m_colours[slotOf(opaque)];
    if (known.colour != opaque)
        known = Known{opaque, converted(opaque)};
    return known.bytes;
}

QRect PanelImage::draw(const QImage &screen, const QRect &area)
{
    return draw(screen, QPoint(0, 0), area);
}

// One pass from the picture to the panel: each pixel is read where the turn takes
// it from, converted and compared with what the panel holds; no picture in between.
QRect PanelImage::draw(const QImage &picture, const QPoint &origin, const QRect &area)
{
    Q_ASSERT(picture.depth() == 32);
    const QRect part = area.intersected(QRect(QPoint(0, 0), screenSize())).intersected(QRect(origin, picture.size()));
    if (part.isEmpty())
        return QRect();
    // The pixel of the picture that lands on the target's top left corner, and how
    // far one step along a panel line and one panel line down go in the picture.
    const qsizetype line = picture.bytesPerLine();
    QPoint first = part.topLeft();
    qsizetype stepX = 4;
    qsizetype stepY = line;
    switch (m_rotation) {
    case 90:
        first = QPoint(part.right(), part.top());
        stepX = line;
        stepY = -4;
        break;
    case 180:
        first = part.bottomRight();
        stepX = -4;
        stepY = -line;
        break;
    case 270:
        first = QPoint(part.left(), part.bottom());
        stepX = -line;
        stepY = 4;
        break;
    default:
        break;
    }
    const uchar *from = picture.constScanLine(first.y() - origin.y()) + (first.x() - origin.x()) * 4;
    const QRect target = toPanel(part);
    const auto convert = [this](QRgb colour) { return pixel(colour); };
    QRect changed;
    switch (m_layout.bitsPerPixel()) {
    case 8: changed = store<1>(from, stepX, stepY, target, convert); break;
    case 16: changed = store<2>(from, stepX, stepY, target, convert); break;
    case 24: changed = store<3>(from, stepX, stepY, target, convert); break;
    default:
        if (m_layout.kind() == PixelLayout::Xrgb8888)
            changed = store<4>(from, stepX, stepY, target, [](QRgb colour) { return quint32(colour); });
        else
            changed = store<4>(from, stepX, stepY, target, convert);
        break;
    }
    return changed;
}

// Only lines that differ are written, and the changed part is the box around the
// bytes that differ, so that a redraw of the same picture asks the panel for nothing.
// The target is done in bands of a few dozen pixels: at a quarter turn a band reads as
// many lines of the picture, which stay in the cache from one panel line to the next.
template <int Bytes, typename Convert>
QRect PanelImage::store(const uchar *from, qsizetype stepX, qsizetype stepY, const QRect &target, Convert convert)
{
    const int band = 64;
    uchar line[band * Bytes];
    int left = INT_MAX;
    int right = -1;
    int top = INT_MAX;
    int bottom = -1;
    for (int x = 0; x < target.width(); x += band) {
        const int count = qMin(band, target.width() - x);
        const size_t bytes = size_t(count) * Bytes;
        uchar *to = m_bits + qsizetype(target.top()) * m_bytesPerLine + qsizetype(target.left() + x) * Bytes;
        const uchar *start = from + x * stepX;
        for (int y = 0; y < target.height(); ++y, to += m_bytesPerLine, start += stepY) {
            const uchar *source = start;
            for (int i = 0; i < count; ++i, source += stepX) {
                const quint32 value = convert(*reinterpret_cast<const QRgb *>(source));
                std::memcpy(line + i * Bytes, &value, Bytes);
            }
            if (std::memcmp(line, to, bytes) == 0)
                continue;
            size_t firstByte = 0;
            while (line[firstByte] == to[firstByte])
                ++firstByte;
            size_t lastByte = bytes - 1;
            while (line[lastByte] == to[lastByte])
                --lastByte;
            left = qMin(left, x + int(firstByte) / Bytes);
            right = qMax(right, x + int(lastByte) / Bytes);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
            std::memcpy(to, line, bytes);
        }
    }
    if (bottom < 0)
        return QRect();
    return QRect(target.left() + left, target.top() + top, right - left + 1, bottom - top + 1);
}

QImage PanelImage::read() const
{
    QImage panel(m_bits, m_panelSize.width(), m_panelSize.height(), m_bytesPerLine, m_layout.imageFormat());
    QImage copy = panel.copy();
    if (m_layout.kind() == PixelLayout::Bgr565)
        copy = copy.rgbSwapped();
    return m_rotation ? copy.transformed(QTransform().rotate(m_rotation)) : copy;
}
