#include "vornfbbackingstore.h"

// Qt's own, which its raster backing store scrolls with.
extern void Q_GUI_EXPORT qt_scrollRectInImage(QImage &image, const QRect &rect, const QPoint &offset);

bool VornFbBackingStore::scroll(const QRegion &area, int dx, int dy)
{
    if (mImage.isNull() || mImage.devicePixelRatio() != 1)
        return false;
    lock();
    for (const QRect &rect : area)
        qt_scrollRectInImage(mImage, rect, QPoint(dx, dy));
    unlock();
    return true;
}
