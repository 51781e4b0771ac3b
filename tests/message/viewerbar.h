#ifndef VIEWERBAR_H
#define VIEWERBAR_H

#include <QImage>
#include <QPoint>
#include <QRect>

// Where the viewer's button bar and its "close" are on a full screen, and how the
// bar looks when shown: measured on a viewer window of this process, for tests that
// tap the real program on the same screen.
// The bar's position label says how far into the text the page is, so it is left
// out when a bar on the screen is compared with the measured one.
struct ViewerBar
{
    QPoint closeButton;
    QRect area;
    QImage shown;

    // False if the window could not be shown or its bar did not appear.
    bool measure();
    // Whether the screen shows the bar where it was measured.
    bool isShown() const;
    // Waits until it does; false after `timeoutMs` (longer under emulation) without.
    bool waitUntilShown(int timeoutMs = 10000) const;

private:
    QImage withoutPosition(QImage picture) const;

    QRect position;
};

#endif
