#ifndef MYTEXTEDIT_H
#define MYTEXTEDIT_H

#include <QTextEdit>

// The terminal's output view. A press becomes one of four zone signals: the left
// and right thirds page, the middle third zooms in (upper half) or out (lower half).
// A quick second press, which the toolkit reports as a double click, is a tap like
// any other.
class MyTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit MyTextEdit(QWidget *parent = nullptr);

signals:
    void lefttap();
    void middlehightap();
    void middlelowtap();
    void righttap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void tap(const QPoint &pos);
};

#endif
