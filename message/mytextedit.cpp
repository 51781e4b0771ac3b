#include "mytextedit.h"

#include <QMouseEvent>

MyTextEdit::MyTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
}

// The press is not passed on, so it places no cursor and starts no selection.
void MyTextEdit::mousePressEvent(QMouseEvent *event)
{
    const int x = event->pos().x();
    const int third = width() / 3;
    if (x < third)
        emit lefttap();
    else if (x > 2 * third)
        emit righttap();
    else
        emit middletap();
}

// Nor is a double click: it selects no word and counts as the tap it is.
void MyTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}
