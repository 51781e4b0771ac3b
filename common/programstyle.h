#ifndef PROGRAMSTYLE_H
#define PROGRAMSTYLE_H

#include <QProxyStyle>

// The platform's own style, with one change: the extension button of a menu bar or
// tool bar, which none of the programs' bars ever shows, gets its picture only
// once it is painted. Every main window's form makes such a bar, and decoding the
// picture at start makes the image reader load every image plugin there is.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

#endif
