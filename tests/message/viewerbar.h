#ifndef VIEWERBAR_H
#define VIEWERBAR_H

#include <QImage>
#include <QPoint>
#include <QRect>

// Where the viewer's button bar and its "close" are on a full screen, and how the
// bar looks when shown: measured on a viewer window of this process, for tests that
// tap the real program on the same screen.
struct ViewerBar
{
    QPoint closeButton;
    QRect area;
    QImage shown;

    // False if the window could not be shown or its bar did not appear.
    bool measure();
    // Waits until the screen shows the bar where it was measured; false after ten
    // seconds without.
    bool waitUntilShown() const;
};

#endif
