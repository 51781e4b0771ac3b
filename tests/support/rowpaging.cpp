/*
 * Predicts a page turn from the row tops of the view's document, taken from its layout when that
 * is a TextRows and from PageStep otherwise. Tops become whole pixels before they are compared,
 * and the bar's range bounds the result.
 */
#include "rowpaging.h"

#include "pagestep.h"
#include "textrows.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

namespace RowPaging {

int expected(const QTextEdit *view, int from, bool down)
{
    const QScrollBar *bar = view->verticalScrollBar();
    const int move = bar->pageStep() - 2 * bar->singleStep();
    const int target = down ? from + move : from - move;
    QObject *layout = view->document()->documentLayout();
    const TextRows *rows = qobject_cast<TextRows *>(layout);
    const QVector<qreal> tops = rows ? rows->rowTops(from - move - 1, from + move + 1)
                                     : PageStep::rowTops(view->document(), from - move - 1, from + move + 1);
    int result = target;
    if (!down && target <= view->document()->documentMargin()) {
        result = 0;
    } else {
        // This relies on ascending tops: down keeps the last match, up stops at the first. With no
        // match the plain target stands.
        for (qreal top : tops) {
            // A top of 20.01 still counts as pixel 20, while 20.5 becomes 21.
            const int pixel = int(std::ceil(top - 1.0 / 64));
            if (down && pixel > from && pixel <= target)
                result = pixel;
            if (!down && pixel >= target && pixel < from) {
                result = pixel;
                break;
            }
        }
    }
    return qBound(bar->minimum(), result, bar->maximum());
}

} // namespace RowPaging
