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
    // The bar as this window draws it is on the screen once the picture there has
    // its look.
    const QImage drawn = frame->grab().toImage();
    if (!QTest::qWaitFor([&] { return ScreenImage::alike(ScreenImage::grab(area), drawn); }, 10000))
        return false;
    shown = ScreenImage::grab(area);
    return true;
}

bool ViewerBar::waitUntilShown() const
{
    return QTest::qWaitFor([this] { return ScreenImage::grab(area) == shown; }, 10000);
}
