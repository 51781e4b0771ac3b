#ifndef SCROLLBARPART_H
#define SCROLLBARPART_H

#include <QRect>
#include <QStyle>

class QScrollBar;

// Where a part of a scroll bar (its slider, its groove) is drawn, in the bar's own
// coordinates, as its style places it for the bar's present range and value.
QRect scrollBarPart(const QScrollBar *bar, QStyle::SubControl part);

#endif
