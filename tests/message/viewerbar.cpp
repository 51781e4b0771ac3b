#include "viewerbar.h"

#include "screenimage.h"
#include "vornmessage.h"

#include <QtTest>
#include <QFrame>
#include <QPushButton>

bool ViewerBar::measure()
{
    VornMessage window;
    window.start({"vornmessage"});
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QFrame *frame = window.findChild<QFrame *>("frame");
    frame->show();
    if (!QTest::qWaitFor([frame] { return frame->isVisible(); }))
        return false;
    QPushButton *close = window.findChild<QPushButton *>("pushButtonClose");
    closeButton = close->mapToGlobal(close->rect().center());
    area = QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    shown = ScreenImage::settled(area);
    return true;
}
