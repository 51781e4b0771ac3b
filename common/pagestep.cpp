#include "pagestep.h"

#include "textrows.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// A row whose top lies a fraction of a pixel below a whole one is shown from the
// next pixel: the last pixel of the row above would otherwise show at the top.
int pixelTop(qreal top)
{
    return int(std::ceil(top - 1.0 / 64));
}

QVector<qreal> rowTops(const QTextEdit *view, qreal from, qreal to)
{
    QObject *layout = view->document()->documentLayout();
    if (const TextRows *rows = qobject_cast<TextRows *>(layout))
        return rows->rowTops(from, to);
    return PageStep::rowTops(view->document(), from, to);
}

void pageBy(QTextEdit *view, bool down)
{
    QScrollBar *bar = view->verticalScrollBar();
    const int value = bar->value();
    const int move = qMax(1, bar->pageStep() - 2 * bar->singleStep());
    const int target = down ? value + move : value - move;
    int next = target;
    if (down) {
        // The last row that starts within the step: the rows below it were not
        // seen whole.
        const QVector<qreal> tops = rowTops(view, value + 1, target);
        for (int i = tops.size() - 1; i >= 0; --i) {
            if (pixelTop(tops.at(i)) > value) {
                next = qMin(target, pixelTop(tops.at(i)));
                break;
            }
        }
    } else if (target <= view->document()->documentMargin()) {
        // Above the first row: the top of the text, its margin included.
        next = 0;
    } else {
        // The first row that starts at or below the step's end: the row above the
        // old top stays whole at the bottom.
        const QVector<qreal> tops = rowTops(view, target - 1, value - 1);
        for (qreal top : tops) {
            if (pixelTop(top) >= target && pixelTop(top) < value) {
                next = pixelTop(top);
                break;
            }
        }
    }
    bar->setValue(next);
}

} // namespace

void PageStep::up(QTextEdit *view)
{
    pageBy(view, false);
}

void PageStep::down(QTextEdit *view)
{
    pageBy(view, true);
}

QVector<qreal> PageStep::rowTops(const QTextDocument *document, qreal from, qreal to)
{
    QVector<qreal> tops;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // The last paragraph that starts above `from`: paragraphs lie in order.
    int low = 0;
    int high = document->blockCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout->blockBoundingRect(document->findBlockByNumber(middle)).top() <= from)
            low = middle;
        else
            high = middle - 1;
    }
    for (QTextBlock block = document->findBlockByNumber(low); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > to)
            break;
        const QTextLayout *rows = block.layout();
        for (int i = 0; rows && i < rows->lineCount(); ++i) {
            const qreal top = rect.top() + rows->lineAt(i).y();
            if (top >= from && top <= to)
                tops.append(top);
        }
    }
    std::sort(tops.begin(), tops.end());
    return tops;
}

// A little below the view's top edge: a row's height may reach a pixel into the
// next row, so a row whose top is the edge is the row above's bottom edge too.
int PageStep::topPosition(const QTextEdit *view)
{
    const QTextDocument *document = view->document();
    const QPointF point(document->documentMargin() + 1, view->verticalScrollBar()->value() + 1.5);
    return qMax(0, document->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

void PageStep::showAtTop(QTextEdit *view, int position)
{
    const QTextDocument *document = view->document();
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return;
    const QRectF rect = document->documentLayout()->blockBoundingRect(block);
    const QTextLine row = block.layout() ? block.layout()->lineForTextPosition(position - block.position())
                                         : QTextLine();
    const qreal top = rect.top() + (row.isValid() ? row.y() : 0);
    view->verticalScrollBar()->setValue(position > 0 ? pixelTop(top) : 0);
}
