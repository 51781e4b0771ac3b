#ifndef MYTEXTEDIT_H
#define MYTEXTEDIT_H

#include <QTextEdit>

// The viewer's text view: a press on its left, middle or right third becomes a
// signal instead of placing a cursor, and so does a quick second press, which the
// toolkit reports as a double click: every tap is a tap.
class MyTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit MyTextEdit(QWidget *parent = nullptr);

signals:
    void lefttap();
    void middletap();
    void righttap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

#endif
