#include "mytextedit.h"

#include <QMouseEvent>

MyTextEdit::MyTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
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
