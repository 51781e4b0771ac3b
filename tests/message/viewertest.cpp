/*
 * Makes texts of predictable content and drives a viewer window for tests. Viewer builds the
 * window at a fixed size, looks up its parts by object name once and then sends clicks straight to
 * those widgets. Dragging goes through an outside tool on the X screen instead, which is why
 * slider positions are given in screen coordinates.
 */
#include "viewertest.h"

#include "filefeed.h"
#include "scrollbarpart.h"
#include "xscreen.h"

#include <QtTest>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>

namespace ViewerTest {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QString("line %1\n").arg(i);
    return text;
}

QByteArray numberedBytes(int count)
{
    QByteArray text;
    text.reserve(count * 26);
    for (int i = 1; i <= count; ++i)
        text += "line " + QByteArray::number(i).rightJustified(7, '0') + " of a long file\n";
    return text;
}

QByteArray paragraphs(int count, const QByteArray &lineEnd)
{
    static const char *const words[] = {"a", "reader", "keeps", "whole", "books", "and", "logs",
                                        "on", "such", "a", "device", "incomprehensibilities"};
    QByteArray text;
    // Paragraph i has (i * 7) % 45 words after its number: none for 0, 7 for 1, 14 for 2, never
    // more than 44. The lengths repeat after 45 paragraphs.
    for (int i = 0; i < count; ++i) {
        text += QByteArray::number(i);
        for (int w = 0; w < (i * 7) % 45; ++w)
            text += QByteArray(" ") + words[(i + w) % 12];
        text += lineEnd;
    }
    return text;
}

bool settled(QWidget *window, QImage *picture)
{
    QImage last = window->grab().toImage();
    // Settled means two grabs in a row, 30 ms apart, are identical. After 100 rounds, about three
    // seconds of waiting, it gives up and leaves *picture untouched.
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(30);
        const QImage now = window->grab().toImage();
        if (now == last) {
            *picture = now;
            return true;
        }
        last = now;
    }
    return false;
}

QPoint handleCentre(QScrollBar *bar)
{
    return bar->mapToGlobal(scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center());
}

bool dragFrom(XScreen *screen, const QPoint &from, int toY)
{
    bool ok = false;
    // One xdotool call carries the whole chain of steps; the sleeps leave the program time to take
    // in the press before the move, and the move before the release.
    screen->client("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()),
                               "sleep", "0.1", "mousedown", "1", "sleep", "0.2",
                               "mousemove", QString::number(from.x()), QString::number(toY),
                               "sleep", "0.2", "mouseup", "1", "sleep", "0.1",
                               // Off the slider, which looks different under the pointer,
                               // onto the text, which does not: below the groove lie the
                               // buttons, and a button under the pointer is drawn lit once
                               // it is next painted, which may or may not be soon.
                               "mousemove", QString::number(from.x() / 2), QString::number(from.y())}, &ok);
    return ok;
}

Viewer::Viewer(const QSize &size)
{
    window.resize(size);
    view = window.findChild<MyTextEdit *>("textEdit");
    frame = window.findChild<QFrame *>("frame");
    zoomOut = window.findChild<QPushButton *>("pushButtonZoomOut");
    close = window.findChild<QPushButton *>("pushButtonClose");
    zoomIn = window.findChild<QPushButton *>("pushButtonZoomIn");
}

bool Viewer::show()
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

void Viewer::tap(int x, int y)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, y));
}

void Viewer::setViewSize(int size)
{
    QFont font = view->font();
    font.setPixelSize(size);
    view->setFont(font);
}

QScrollBar *Viewer::bar() const
{
    return view->verticalScrollBar();
}

QString Viewer::shown() const
{
    // A view with a FileLayout is asked for its feed's text, since the document may hold only a
    // part of it; any other view's document is the whole text.
    if (const FileLayout *layout = FileLayout::of(view))
        return layout->feed()->text();
    return view->toPlainText();
}

void Viewer::act(char step)
{
    switch (step) {
    // The taps land 10 pixels inside the right edge, 10 from the left edge and in the middle. A
    // letter not listed does nothing.
    case 'r': tap(view->width() - 10); break;
    case 'l': tap(10); break;
    case 'm': tapMiddle(); break;
    case '+': QTest::mouseClick(zoomIn, Qt::LeftButton); break;
    case '-': QTest::mouseClick(zoomOut, Qt::LeftButton); break;
    }
}

} // namespace ViewerTest
