#include "vornfbwindow.h"

#include <QtFbSupport/private/qfbscreen_p.h>

void VornFbWindow::repaint(const QRegion &region)
{
    // Nothing of the window's own: what it left behind after a move is redrawn there.
    QFbWindow::repaint(QRegion());
    const QPoint offset = geometry().topLeft();
    for (const QRect &rect : region)
        platformScreen()->setDirty(rect.translated(offset));
}
