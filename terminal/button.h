#ifndef BUTTON_H
#define BUTTON_H

#include <QToolButton>

// A key of the on-screen keyboard. Its size hint is tiny on purpose: the keys take
// their size from the space the grid gives them, never from their labels.
class Button : public QToolButton
{
    Q_OBJECT

public:
    // The look of the character keys, and of the function keys and every other
    // button of the terminal.
    static const char *const keyStyle;
    static const char *const functionKeyStyle;

    Button(const QString &text, const QString &styleSheet, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

#endif
