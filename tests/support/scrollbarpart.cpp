/*
 * Fills a slider option from the bar's public getters, since QScrollBar::initStyleOption is
 * protected, and asks the bar's style for the part's rectangle with it.
 */
#include "scrollbarpart.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

QRect scrollBarPart(const QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}
