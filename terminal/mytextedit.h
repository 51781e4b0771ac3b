#ifndef MYTEXTEDIT_H
#define MYTEXTEDIT_H

#include <QTextEdit>

// The terminal's output view. A press becomes one of four zone signals: the left
// and right thirds page, the middle third zooms in (upper half) or out (lower half).
// A quick second press, which the toolkit reports as a double click, is a tap like
// any other.
//
// Output is set in a fixed-pitch face with a tab stop every eight columns, as on a
// terminal, so that the columns of tables line up at any size.
class MyTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int tabColumns = 8;

    explicit MyTextEdit(QWidget *parent = nullptr);

    // The output's font at `pixelSize`: the system's fixed-pitch font, or where the
    // platform names none, the fixed-pitch face that fontconfig chooses.
    static QFont outputFont(int pixelSize);

signals:
    void lefttap();
    void middlehightap();
    void middlelowtap();
    void righttap();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The tab stops follow the font, whatever sets it.
    void changeEvent(QEvent *event) override;

private:
    void tap(const QPoint &pos);
    void setTabStops();
};

#endif
