#ifndef PAGESTEP_H
#define PAGESTEP_H

#include <QVector>

class QTextDocument;
class QTextEdit;

// Pages a text view by taps: one page less two lines, so that consecutive pages
// share what was cut at the edge and the reader keeps his place. Where that step
// does not land on the top of a row it is shortened (down) or lengthened (up) to
// the nearest one, so that every page starts with a whole row and no row seen only
// in part is passed over. The terminal's output view and the viewer page the same
// way.
class PageStep
{
public:
    static void up(QTextEdit *view);
    static void down(QTextEdit *view);
    // The tops of the rows of a laid-out document that start between two heights.
    static QVector<qreal> rowTops(const QTextDocument *document, qreal from, qreal to);
    // Scrolls the view so that the row holding a position of its document is at
    // the top, or the view's end is reached.
    static void showAtTop(QTextEdit *view, int position);
    // The position of the document at the top of the view.
    static int topPosition(const QTextEdit *view);
};

#endif
