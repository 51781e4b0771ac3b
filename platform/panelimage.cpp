#include "panelimage.h"

#include <QTransform>
#include <QtGui/private/qmemrotate_p.h>

#include <cstring>

PanelImage::PanelImage(uchar *bits, const QSize &panelSize, int bytesPerLine, PixelLayout layout, int rotation)
    : m_bits(bits), m_panelSize(panelSize), m_bytesPerLine(bytesPerLine), m_layout(layout), m_rotation(rotation)
{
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

QImage PanelImage::converted(const QImage &part) const
{
    if (m_layout.imageFormat() == QImage::Format_RGB32)
        return part;
    QImage image = part.convertToFormat(m_layout.imageFormat());
    if (m_layout.kind() == PixelLayout::Bgr565) {
        for (int y = 0; y < image.height(); ++y) {
            auto *pixel = reinterpret_cast<quint16 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                pixel[x] = quint16((pixel[x] >> 11) | (pixel[x] & 0x07e0) | (pixel[x] << 11));
        }
    }
    return image;
}

// Qt's own turning routines, which QImage::transformed() uses too.
template <typename Pixel>
static void turn(const QImage &from, QImage *to, int rotation)
{
    const auto *src = reinterpret_cast<const Pixel *>(from.constBits());
    auto *dst = reinterpret_cast<Pixel *>(to->bits());
    const int w = from.width();
    const int h = from.height();
    if (rotation == 90)
        qt_memrotate90(src, w, h, int(from.bytesPerLine()), dst, int(to->bytesPerLine()));
    else if (rotation == 180)
        qt_memrotate180(src, w, h, int(from.bytesPerLine()), dst, int(to->bytesPerLine()));
    else
        qt_memrotate270(src, w, h, int(from.bytesPerLine()), dst, int(to->bytesPerLine()));
}

QRect PanelImage::draw(const QImage &screen, const QRect &area)
{
    const QRect part = area.intersected(QRect(QPoint(0, 0), screenSize()));
    if (part.isEmpty())
        return QRect();
    // A view of the screen's pixels, not a copy.
    const QImage view(screen.constScanLine(part.top()) + part.left() * 4, part.width(), part.height(),
                      screen.bytesPerLine(), QImage::Format_RGB32);
    const QImage image = converted(view);
    if (m_rotation == 0)
        return store(image, part);
    // The turned picture goes into memory kept from the last redraw of that size: a
    // page turn touches no new pages.
    const QSize size = toPanel(part).size();
    if (m_turned.size() != size || m_turned.format() != image.format())
        m_turned = QImage(size, image.format());
    switch (m_layout.bitsPerPixel()) {
    case 8: turn<quint8>(image, &m_turned, m_rotation); break;
    case 16: turn<quint16>(image, &m_turned, m_rotation); break;
    case 32: turn<quint32>(image, &m_turned, m_rotation); break;
    default: return store(image.transformed(QTransform().rotate(360 - m_rotation)), toPanel(part));
    }
    return store(m_turned, toPanel(part));
}

// Only rows that differ are written, and the changed part is the box around the
// bytes that differ, so that a redraw of the same picture asks the panel for nothing.
QRect PanelImage::store(const QImage &turned, const QRect &target)
{
    const int bytesPerPixel = m_layout.bitsPerPixel() / 8;
    const size_t rowBytes = size_t(target.width()) * size_t(bytesPerPixel);
    int left = target.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < target.height(); ++y) {
        const uchar *from = turned.constScanLine(y);
        uchar *to = m_bits + qsizetype(target.top() + y) * m_bytesPerLine + target.left() * bytesPerPixel;
        if (std::memcmp(from, to, rowBytes) == 0)
            continue;
        size_t first = 0;
        while (from[first] == to[first])
            ++first;
        size_t last = rowBytes - 1;
        while (from[last] == to[last])
            --last;
        left = qMin(left, int(first) / bytesPerPixel);
        right = qMax(right, int(last) / bytesPerPixel);
        if (top < 0)
            top = y;
        bottom = y;
        std::memcpy(to, from, rowBytes);
    }
    if (top < 0)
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
