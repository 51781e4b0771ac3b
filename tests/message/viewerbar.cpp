/*
 * Finds where a viewer window of the test's own process puts its button bar on the screen, and
 * recognises that bar there later. Measuring stores the bar's area, its close button, the label's
 * rectangle and a reference picture. The checks only grab the stored area again and compare, so
 * they need a measurement that returned true first.
 */
#include "viewerbar.h"

#include "screenimage.h"
#include "vornmessage.h"

#include "programrun.h"

#include <QtTest>
#include <QFrame>
#include <QLabel>
#include <QPainter>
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
    const QLabel *label = window.findChild<QLabel *>("labelPosition");
    if (label)
        position = QRect(label->mapTo(frame, QPoint(0, 0)), label->size());
    // The bar as this window draws it is on the screen once the picture there has
    // its look.
    const QImage drawn = frame->grab().toImage();
    if (!QTest::qWaitFor([&] { return ScreenImage::alike(ScreenImage::grab(area), drawn); }, 10000))
        return false;
    // Taken from the screen rather than from drawn, so that the exact comparison in isShown() sets
    // two screen grabs side by side.
    shown = withoutPosition(ScreenImage::grab(area));
    return true;
}

bool ViewerBar::isShown() const
{
    return withoutPosition(ScreenImage::grab(area)) == shown;
}

bool ViewerBar::waitUntilShown(int timeoutMs) const
{
    return QTest::qWaitFor([this] { return isShown(); }, timeoutMs * ProgramRun::timeoutScale());
}

QImage ViewerBar::withoutPosition(QImage picture) const
{
    if (!position.isEmpty() && !picture.isNull()) {
        QPainter painter(&picture);
        // The label's rectangle is relative to the frame, and so to the picture's top left corner.
        painter.fillRect(position, Qt::black);
    }
    return picture;
}
