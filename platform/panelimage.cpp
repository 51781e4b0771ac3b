#include "panelimage.h"

#include <QTransform>

#include <climits>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// On x86 the vector extensions beyond the baseline are chosen when the plugin runs.
#include <immintrin.h>
#define VORNFB_X86_EXTENSIONS
#endif

namespace {

// Colours other than greys that are remembered: a few icons' worth.
const int knownColourBits = 12;

#ifdef VORNFB_X86_EXTENSIONS
// The toolkit's painting, just before a redraw, runs AVX code that may leave the
// upper halves of the vector registers in use. The conversion's SSE code after it
// then runs at a fraction of its speed (a page 2.1 ms instead of 0.9 ms); clearing
// them first costs nothing.
__attribute__((target("avx"))) void clearUpperHalves()
{
    _mm256_zeroupper();
}

bool hasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#endif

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
#ifdef VORNFB_X86_EXTENSIONS
    m_clearUpperHalves = hasAvx();
#endif
    m_greysAsIs = m_layout.bitsPerPixel() == 8;
    for (int grey = 0; grey < 256; ++grey)
        m_greysAsIs = m_greysAsIs && m_greys[grey] == quint32(grey);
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

// A line of greys onto an 8-bit panel that keeps each grey as it is: its blue byte,
// with no look-up. False if the line holds any other colour. One plain loop, which
// the compiler makes into vector instructions where the processor has them; on
// processors with AVX2 into ones twice as wide, chosen when the plugin loads (a
// page's conversion 0.8 ms instead of 0.95 ms).
#ifdef VORNFB_X86_EXTENSIONS
__attribute__((target_clones("avx2", "default")))
#endif
static bool greysOnly(const QRgb *source, int count, uchar *to)
{
    quint32 colours = 0;
    for (int i = 0; i < count; ++i) {
        const QRgb pixel = source[i];
        colours |= pixel ^ (pixel >> 8);
        to[i] = uchar(pixel);
    }
    return (colours & 0xffff) == 0;
}

// Eight lines of eight bytes, each word one line (its first byte the lowest), become
// the eight columns.
static inline void transpose(quint64 *m)
{
#ifdef __SSE2__
    // Neighbouring lines interleaved byte by byte, then in pairs and fours of them:
    // twelve instructions where the words take some seventy.
    const auto line = [m](int r) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(m + r)); };
    const __m128i lines01 = _mm_unpacklo_epi8(line(0), line(1));
    const __m128i lines23 = _mm_unpacklo_epi8(line(2), line(3));
    const __m128i lines45 = _mm_unpacklo_epi8(line(4), line(5));
    const __m128i lines67 = _mm_unpacklo_epi8(line(6), line(7));
    const __m128i left03 = _mm_unpacklo_epi16(lines01, lines23);
    const __m128i right03 = _mm_unpackhi_epi16(lines01, lines23);
    const __m128i left47 = _mm_unpacklo_epi16(lines45, lines67);
    const __m128i right47 = _mm_unpackhi_epi16(lines45, lines67);
    auto *columns = reinterpret_cast<__m128i *>(m);
    _mm_storeu_si128(columns, _mm_unpacklo_epi32(left03, left47));
    _mm_storeu_si128(columns + 1, _mm_unpackhi_epi32(left03, left47));
    _mm_storeu_si128(columns + 2, _mm_unpacklo_epi32(right03, right47));
    _mm_storeu_si128(columns + 3, _mm_unpackhi_epi32(right03, right47));
#else
    for (int r = 0; r < 4; ++r) {
        const quint64 a = m[r];
        const quint64 b = m[r + 4];
        m[r] = (a & 0x00000000ffffffffull) | (b << 32);
        m[r + 4] = (a >> 32) | (b & 0xffffffff00000000ull);
    }
    for (int r : {0, 1, 4, 5}) {
        const quint64 a = m[r];
        const quint64 b = m[r + 2];
        const quint64 mask = 0x0000ffff0000ffffull;
        m[r] = (a & mask) | ((b & mask) << 16);
        m[r + 2] = ((a >> 16) & mask) | (b & ~mask);
    }
    for (int r = 0; r < 8; r += 2) {
        const quint64 a = m[r];
        const quint64 b = m[r + 1];
        const quint64 mask = 0x00ff00ff00ff00ffull;
        m[r] = (a & mask) | ((b & mask) << 8);
        m[r + 1] = ((a >> 8) & mask) | (b & ~mask);
    }
#endif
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
#ifdef VORNFB_X86_EXTENSIONS
    if (m_clearUpperHalves)
        clearUpperHalves();
#endif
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
// At a quarter turn a panel line is a column of the picture: the picture is first
// read line by line, as the processor reads memory best, into converted lines kept
// from one redraw to the next; the panel's lines are then gathered from them, eight
// at a time in blocks of 8 x 8 bytes, so that the panel too is written in order.
template <int Bytes, typename Convert>
QRect PanelImage::store(const uchar *from, qsizetype stepX, qsizetype stepY, const QRect &target, Convert convert)
{
    const bool quarter = stepY == 4 || stepY == -4;
    // A converted line holds a panel column, from its last line up when backwards.
    const bool backwards = stepY < 0;
    const int width = target.width();
    const int height = target.height();
    const size_t bytes = size_t(width) * Bytes;
    const size_t column = size_t(height) * Bytes;
    if (m_line.size() < bytes * 8)
        m_line.resize(bytes * 8);
    uchar *line = m_line.data();
    int left = INT_MAX;
    int right = -1;
    int top = INT_MAX;
    int bottom = -1;
    const auto write = [&](const uchar *line, int y, uchar *to) {
        if (std::memcmp(line, to, bytes) == 0)
            return;
        // The box's sides move only outwards: the search for the first and last
        // byte that differ ends where the box already reaches.
        const size_t leftEnd = size_t(qBound(0, left, width)) * Bytes;
        size_t firstByte = 0;
        while (firstByte < leftEnd && line[firstByte] == to[firstByte])
            ++firstByte;
        if (firstByte < leftEnd)
            left = int(firstByte) / Bytes;
        const size_t rightEnd = size_t(qBound(0, right + 1, width)) * Bytes;
        size_t lastByte = bytes;
        while (lastByte > rightEnd && line[lastByte - 1] == to[lastByte - 1])
            --lastByte;
        if (lastByte > rightEnd)
            right = int(lastByte - 1) / Bytes;
        top = qMin(top, y);
        bottom = qMax(bottom, y);
        std::memcpy(to, line, bytes);
    };
    uchar *to = m_bits + qsizetype(target.top()) * m_bytesPerLine + qsizetype(target.left()) * Bytes;
    if (!quarter) {
        for (int y = 0; y < height; ++y, to += m_bytesPerLine, from += stepY) {
            const uchar *source = from;
            for (int i = 0; i < width; ++i, source += stepX) {
                const quint32 value = convert(*reinterpret_cast<const QRgb *>(source));
                std::memcpy(line + i * Bytes, &value, Bytes);
            }
            write(line, y, to);
        }
    } else {
        if (m_columns.size() < size_t(width) * column)
            m_columns.resize(size_t(width) * column);
        for (int i = 0; i < width; ++i) {
            const uchar *source = from + i * stepX;
            const auto *pixels = reinterpret_cast<const QRgb *>(backwards ? source + (height - 1) * stepY : source);
            uchar *converted = m_columns.data() + size_t(i) * column;
            if (Bytes == 1 && m_greysAsIs && greysOnly(pixels, height, converted))
                continue;
            for (int k = 0; k < height; ++k) {
                const quint32 value = convert(pixels[k]);
                std::memcpy(converted + size_t(k) * Bytes, &value, Bytes);
            }
        }
        const auto at = [&](int i, int y) {
            return m_columns.data() + size_t(i) * column + size_t(backwards ? height - 1 - y : y) * Bytes;
        };
        int y = 0;
        if (Bytes == 1 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            for (; y + 8 <= height; y += 8, to += 8 * m_bytesPerLine) {
                int i = 0;
                for (; i + 8 <= width; i += 8) {
                    quint64 block[8];
                    for (int row = 0; row < 8; ++row)
                        std::memcpy(&block[row], at(i + row, backwards ? y + 7 : y), 8);
                    transpose(block);
                    for (int row = 0; row < 8; ++row)
                        std::memcpy(line + row * bytes + i, &block[backwards ? 7 - row : row], 8);
                }
                for (; i < width; ++i) {
                    for (int row = 0; row < 8; ++row)
                        line[row * bytes + i] = *at(i, y + row);
                }
                for (int row = 0; row < 8; ++row)
                    write(line + row * bytes, y + row, to + row * m_bytesPerLine);
            }
        }
        for (; y < height; ++y, to += m_bytesPerLine) {
            for (int i = 0; i < width; ++i)
                std::memcpy(line + i * Bytes, at(i, y), Bytes);
            write(line, y, to);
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
