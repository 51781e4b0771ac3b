#ifndef TEXTROWS_H
#define TEXTROWS_H

#include <QVector>
#include <QtPlugin>

// What a document layout of its own tells about where the rows of its text lie,
// so that a view is paged by whole rows. A view whose layout is not one of these
// is paged by the rows of its document.
class TextRows
{
public:
    virtual ~TextRows() = default;
    // The tops of the rows that start between two heights of the whole text, in order.
    virtual QVector<qreal> rowTops(qreal from, qreal to) const = 0;
    // Whether the layout keeps the row at the top of the screen in place itself
    // when the font or the width changes.
    virtual bool keepsTopRow() const { return true; }
};

Q_DECLARE_INTERFACE(TextRows, "org.vorn.TextRows")

#endif
