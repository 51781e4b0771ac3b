#ifndef PANELIMAGE_H
#define PANELIMAGE_H

#include "pixellayout.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

// The panel's memory as the programs' picture reaches it: converted to the panel's
// pixel layout and turned by the rotation. Rotation 90 turns the picture a quarter
// counter-clockwise onto the panel, so that Qt's touch handlers with rotate=90 map a
// finger back onto what it touches.
class PanelImage
{
public:
    PanelImage(uchar *bits, const QSize &panelSize, int bytesPerLine, PixelLayout layout, int rotation);

    QSize panelSize() const { return m_panelSize; }
    // The size the programs see: the panel's, turned.
    QSize screenSize() const;
    PixelLayout layout() const { return m_layout; }
    // Where a rectangle of the screen lies on the panel.
    QRect toPanel(const QRect &area) const;

    // Draws `area` of `screen` (the whole screen, 32-bit RGB) onto the panel and
    // says which part of the panel now differs from before (null: nothing).
    QRect draw(const QImage &screen, const QRect &area);
    // The same from a picture (32-bit RGB) whose top left corner lies at `origin`
    // of the screen, such as a window's own: `area` must lie within it.
    QRect draw(const QImage &picture, const QPoint &origin, const QRect &area);
    // What the panel shows, back in the screen's orientation.
    QImage read() const;

private:
    template <int Bytes, typename Convert>
    QRect store(const uchar *from, qsizetype stepX, qsizetype stepY, const QRect &target, Convert convert);
    quint32 pixel(QRgb colour);
    quint32 converted(QRgb colour) const;

    uchar *m_bits;
    QSize m_panelSize;
    int m_bytesPerLine;
    PixelLayout m_layout;
    int m_rotation;
    // The panel's bytes of each grey, and of the last colours met (by a hash of the
    // colour), as QImage converts them: a page is nearly all greys.
    quint32 m_greys[256];
    bool m_greysAsIs = false;
    bool m_clearUpperHalves = false;
    struct Known { QRgb colour; quint32 bytes; };
    std::vector<Known> m_colours;
    // Kept from one redraw to the next: a page turn allocates nothing.
    std::vector<uchar> m_columns;
    std::vector<uchar> m_line;
};

#endif
