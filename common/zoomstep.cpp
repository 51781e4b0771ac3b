/*
 * Steps a widget's font size by ten pixels within bounds; both directions share one helper, which
 * for a QTextEdit can also restore the top row.
 */
#include "zoomstep.h"

#include "pagestep.h"
#include "textrows.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace {

// The row at the top of a text view stays at the top: the reader keeps his place.
void setPixelSize(QWidget *view, int size)
{
    QFont font = view->font();
    font.setPixelSize(size);
    auto *text = qobject_cast<QTextEdit *>(view);
    const TextRows *rows = text ? qobject_cast<TextRows *>(static_cast<QObject *>(text->document()->documentLayout()))
                                : nullptr;
    // A layout that keeps the row itself is left alone; one that is no TextRows casts to null and
    // is restored here.
    const bool keep = text && (!rows || !rows->keepsTopRow());
    // Read before setFont, because the new font moves the rows.
    const int top = keep ? PageStep::topPosition(text) : 0;
    view->setFont(font);
    if (keep)
        PageStep::showAtTop(text, top);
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
