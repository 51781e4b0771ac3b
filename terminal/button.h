#ifndef BUTTON_H
#define BUTTON_H

#include <QToolButton>

// A key of the on-screen keyboard. Its size hint is tiny on purpose: the keys take
// their size from the space the grid gives them, never from their labels.
class Button : public QToolButton
{
    Q_OBJECT

public:
    Button(const QString &text, QString &styleSheet, QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

#endif
