#ifndef PROGRAMSTYLE_H
#define PROGRAMSTYLE_H

#include <QProxyStyle>

// The platform's own style, with three changes:
// - the extension button of a menu bar or tool bar, which none of the programs'
//   bars ever shows, gets its picture only once it is painted. Every main window's
//   form makes such a bar, and decoding the picture at start makes the image reader
//   load every image plugin there is;
// - a scroll bar's slider is drawn in the text colour, so that on a panel of 16
//   greys it stands out from its trough: it is the only cue of the place in a book;
//   and it is never shorter than 7 mm of the screen, nor than 24 pixels, so that a
//   finger can take it in a book of any length;
// - what is highlighted (an open menu, a focused line, a default button) is dark
//   grey, not blue: white on it reads as well as black on white, and the cue is not
//   one of colour alone.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    using QProxyStyle::polish;
    void polish(QPalette &palette) override;
};

#endif
