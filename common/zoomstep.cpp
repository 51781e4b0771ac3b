#include "zoomstep.h"

#include <QFont>
#include <QWidget>

namespace {

void setPixelSize(QWidget *view, int size)
{
    QFont font = view->font();
    font.setPixelSize(size);
    view->setFont(font);
}

} // namespace

void ZoomStep::in(QWidget *view)
{
    const int size = view->font().pixelSize() + 10;
    setPixelSize(view, size >= 300 ? 300 : size);
}

void ZoomStep::out(QWidget *view)
{
    const int size = view->font().pixelSize() - 10;
    setPixelSize(view, size < 10 ? 10 : size);
}
