#include "pagestep.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

void pageBy(QScrollBar *bar, QAbstractSlider::SliderAction action)
{
    const int pageStep = bar->pageStep();
    bar->setPageStep(pageStep - 2 * bar->singleStep());
    bar->triggerAction(action);
    bar->setPageStep(pageStep);
}

} // namespace

void PageStep::up(QAbstractScrollArea *view)
{
    pageBy(view->verticalScrollBar(), QAbstractSlider::SliderPageStepSub);
}

void PageStep::down(QAbstractScrollArea *view)
{
    pageBy(view->verticalScrollBar(), QAbstractSlider::SliderPageStepAdd);
}
