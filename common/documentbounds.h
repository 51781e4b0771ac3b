#ifndef DOCUMENTBOUNDS_H
#define DOCUMENTBOUNDS_H

#include <QtGlobal>

class QTextDocument;

// What a document that the toolkit's parser built from a script's markup may hold
// before it is laid out. The layout recurses once per frame (a table is one) around
// a text and lays out every table's contents twice, so nested tables cost twice as
// much per level; huge margins, paddings and spacings keep it from ever ending.
class DocumentBounds
{
public:
    // Frames inside one another at most.
    static constexpr int maxFrameNesting = 32;
    // Cells of all tables together, as rows times columns of each: a wide table's
    // layout grows faster than its cells.
    static constexpr qint64 maxCells = 1024;
    // What a layout may cost, counted as characters laid out, each character
    // counting twice per table around it and each cell as a line: about a fifth of
    // a second on a desktop, as much as a flat text of a quarter of a megabyte. A
    // view lays its document out once as it takes it and again at its first size.
    static constexpr qint64 maxLayoutCost = qint64(1) << 18;
    // The most a proportional line height or letter spacing may stretch, in percent.
    static constexpr qreal maxPercentage = 1000;

    // What laying out the document costs, in the units of maxLayoutCost; more than
    // that when frames are nested too deep or tables hold too many cells.
    static qint64 layoutCost(const QTextDocument *document);
    // Whether the document's layout stays cheap enough.
    static bool fits(const QTextDocument *document) { return layoutCost(document) <= maxLayoutCost; }
    // Every length the document holds, margins, paddings, spacings, borders, widths,
    // indents and font sizes, made no larger than `limit` pixels.
    static void clamp(QTextDocument *document, qreal limit);
};

#endif
