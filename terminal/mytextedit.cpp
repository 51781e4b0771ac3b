#include "mytextedit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>

MyTextEdit::MyTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setTabStops();
}

QFont MyTextEdit::outputFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A platform without a theme gives its default font, which is rarely fixed.
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    font.setPixelSize(pixelSize);
    return font;
}

void MyTextEdit::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setTabStops();
}

void MyTextEdit::setTabStops()
{
    setTabStopDistance(tabColumns * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
}

// The press is never passed on, so a tap places no text cursor and starts no
// selection.
void MyTextEdit::mousePressEvent(QMouseEvent *event)
{
    tap(event->pos());
}

// Nor is a double click, which would select the word under the finger.
void MyTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    tap(event->pos());
}

void MyTextEdit::tap(const QPoint &pos)
{
    const int x = pos.x();
    const int y = pos.y();
    const int third = width() / 3;
    const int half = height() / 2;
    if (x < third)
        emit lefttap();
    else if (x > 2 * third)
        emit righttap();
    else if (y <= half)
        emit middlehightap();
    else
        emit middlelowtap();
}
