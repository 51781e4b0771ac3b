#include "button.h"

Button::Button(const QString &text, QString &styleSheet, QWidget *parent)
    : QToolButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setText(text);
    if (!styleSheet.isEmpty())
        setStyleSheet(styleSheet);
}

QSize Button::sizeHint() const
{
    return QSize(10, 10);
}
