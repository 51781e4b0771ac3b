#ifndef PANELIMAGE_H
#define PANELIMAGE_H

#include "pixellayout.h"

#include <QImage>
#include <QRect>
#include <QSize>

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
    // What the panel shows, back in the screen's orientation.
    QImage read() const;

private:
    QImage converted(const QImage &part) const;
    QRect store(const QImage &turned, const QRect &target);

    uchar *m_bits;
    QSize m_panelSize;
    int m_bytesPerLine;
    PixelLayout m_layout;
    int m_rotation;
    QImage m_turned;
};

#endif
