/*
 * Estimates what laying out a rich text document would cost, and cuts the lengths it holds down to
 * a limit. The estimate walks the frame tree with a stack of its own, only reads, and gives up
 * once the result is beyond the bound. The cutting goes over frames and table cells first, then
 * paragraphs, then the character runs noted on the way, then lists. Its helpers change a copy of a
 * format and tell whether anything in it was out of range, so that only such formats are written
 * back.
 */
#include "documentbounds.h"

#include <QPen>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QVector>

#include <initializer_list>

namespace {

// A length in pixels within the limit, either way; what is not a number is none.
qreal bounded(qreal value, qreal low, qreal high)
{
    // Infinity ends at the nearer bound, but NaN compares false with everything and needs a test
    // of its own. The low bound must not exceed the high one, so a limit has to be zero or more.
    return qIsNaN(value) ? 0 : qBound(low, value, high);
}

// A negative length becomes 0 here, while the plain numbers in clampProperties may go down to
// -limit. Percentages keep to 0 to 100 whatever the pixel limit is.
QTextLength bounded(const QTextLength &length, qreal limit)
{
    switch (length.type()) {
    case QTextLength::FixedLength:
        return QTextLength(QTextLength::FixedLength, bounded(length.rawValue(), 0, limit));
    case QTextLength::PercentageLength:
        return QTextLength(QTextLength::PercentageLength, bounded(length.rawValue(), 0, 100));
    default:
        return length;
    }
}

// Makes the named properties of a format that it holds no larger than the limit
// (lengths in pixels and percentages); tells whether any of them was.
bool clampProperties(QTextFormat *format, std::initializer_list<int> properties, qreal limit)
{
    bool changed = false;
    for (const int property : properties) {
        if (!format->hasProperty(property))
            continue;
        const QVariant value = format->property(property);
        // A value of a type not handled below stays equal to this copy and is left alone.
        QVariant clamped = value;
        if (value.userType() == QMetaType::Double) {
            clamped = bounded(value.toDouble(), -limit, limit);
        } else if (value.userType() == QMetaType::Int) {
            clamped = int(bounded(value.toInt(), -limit, limit));
        } else if (value.userType() == QMetaType::QTextLength) {
            const QTextLength length = format->lengthProperty(property);
            const QTextLength within = bounded(length, limit);
            if (within != length)
                format->setProperty(property, within);
            changed = changed || within != length;
            continue;
        }
        if (clamped != value) {
            format->setProperty(property, clamped);
            changed = true;
        }
    }
    return changed;
}

// For values in percent, which the pixel limit does not fit. NaN is unequal to the 0 that
// bounded() makes of it, so it is replaced as well.
bool clampPercentage(QTextFormat *format, int property, qreal limit)
{
    if (!format->hasProperty(property))
        return false;
    const qreal value = format->doubleProperty(property);
    const qreal within = bounded(value, 0, limit);
    if (within == value)
        return false;
    format->setProperty(property, within);
    return true;
}

bool clampFrame(QTextFrameFormat *format, qreal limit)
{
    bool changed = clampProperties(format, {QTextFormat::FrameBorder, QTextFormat::FrameMargin,
            QTextFormat::FramePadding, QTextFormat::FrameTopMargin, QTextFormat::FrameBottomMargin,
            QTextFormat::FrameLeftMargin, QTextFormat::FrameRightMargin, QTextFormat::FrameWidth,
            QTextFormat::FrameHeight, QTextFormat::TableCellSpacing, QTextFormat::TableCellPadding},
            limit);
    // The column widths are one property holding a vector, a type that clampProperties passes
    // over.
    if (format->hasProperty(QTextFormat::TableColumnWidthConstraints)) {
        QVector<QTextLength> widths = format->lengthVectorProperty(QTextFormat::TableColumnWidthConstraints);
        bool narrowed = false;
        for (QTextLength &width : widths) {
            const QTextLength within = bounded(width, limit);
            narrowed = narrowed || within != width;
            width = within;
        }
        if (narrowed)
            format->setProperty(QTextFormat::TableColumnWidthConstraints, widths);
        changed = changed || narrowed;
    }
    return changed;
}

bool clampCell(QTextTableCellFormat *format, qreal limit)
{
    return clampProperties(format, {QTextFormat::TableCellTopPadding,
            QTextFormat::TableCellBottomPadding, QTextFormat::TableCellLeftPadding,
            QTextFormat::TableCellRightPadding, QTextFormat::TableCellTopBorder,
            QTextFormat::TableCellBottomBorder, QTextFormat::TableCellLeftBorder,
            QTextFormat::TableCellRightBorder}, limit);
}

bool clampBlock(QTextBlockFormat *format, qreal limit, int indentWidth)
{
    bool changed = clampProperties(format, {QTextFormat::BlockTopMargin,
            QTextFormat::BlockBottomMargin, QTextFormat::BlockLeftMargin,
            QTextFormat::BlockRightMargin, QTextFormat::TextIndent,
            QTextFormat::BlockTrailingHorizontalRulerWidth}, limit);
    // An indent counts steps, not pixels: with a limit of 1000 and steps of 40 pixels, at most 25
    // remain. The call stands left of the || so that it runs even when something has changed
    // already.
    changed = clampProperties(format, {QTextFormat::BlockIndent}, limit / indentWidth) || changed;
    // The same property is a percentage or a length, depending on the height type: a proportional
    // 5000 becomes 1000, anything else is held to the pixel limit.
    if (format->intProperty(QTextFormat::LineHeightType) == QTextBlockFormat::ProportionalHeight)
        changed = clampPercentage(format, QTextFormat::LineHeight, DocumentBounds::maxPercentage) || changed;
    else
        changed = clampProperties(format, {QTextFormat::LineHeight}, limit) || changed;
    return changed;
}

// The lengths of a character format that were beyond the limit, within it, as a
// format of their own that merges into the text without touching anything else;
// empty when none was.
QTextCharFormat clampedCharacters(const QTextCharFormat &format, qreal limit)
{
    QTextCharFormat within = format;
    bool changed = clampProperties(&within, {QTextFormat::FontPointSize, QTextFormat::FontPixelSize,
            QTextFormat::FontWordSpacing, QTextFormat::ImageWidth, QTextFormat::ImageHeight}, limit);
    if (format.fontLetterSpacingType() == QFont::PercentageSpacing)
        changed = clampPercentage(&within, QTextFormat::FontLetterSpacing, DocumentBounds::maxPercentage) || changed;
    else
        changed = clampProperties(&within, {QTextFormat::FontLetterSpacing}, limit) || changed;
    if (format.hasProperty(QTextFormat::TextOutline)) {
        QPen outline = format.textOutline();
        const qreal width = bounded(outline.widthF(), 0, limit);
        if (width != outline.widthF()) {
            outline.setWidthF(width);
            within.setTextOutline(outline);
            changed = true;
        }
    }
    if (!changed)
        return QTextCharFormat();
    QTextCharFormat merged;
    // For bold text of 5000 pixels under a limit of 1000, only the pixel size of 1000 goes into
    // the result; the weight is equal in both formats and stays out.
    for (const int property : within.properties().keys()) {
        if (within.property(property) != format.property(property))
            merged.setProperty(property, within.property(property));
    }
    return merged;
}

} // namespace

qint64 DocumentBounds::layoutCost(const QTextDocument *document)
{
    struct Level { QTextFrame *frame; int depth; int tables; };
    QVector<Level> pending{{document->rootFrame(), 0, 0}};
    qint64 cells = 0;
    qint64 cost = document->characterCount();
    while (!pending.isEmpty()) {
        const Level level = pending.takeLast();
        if (level.depth > maxFrameNesting)
            return maxLayoutCost + 1;
        int tables = level.tables;
        if (const QTextTable *table = qobject_cast<const QTextTable *>(level.frame)) {
            ++tables;
            const qint64 tableCells = qint64(table->rows()) * table->columns();
            cells += tableCells;
            if (cells > maxCells)
                return maxLayoutCost + 1;
            // Each cell costs about as much as a line of text.
            const qint64 units = table->lastPosition() - table->firstPosition() + 64 * tableCells;
            // An outer table's range includes the tables inside it, so a character within two
            // tables counts 1 in the base, 1 for the outer and 2 for the inner one: 4, twice per
            // table. The nesting check keeps the shift at 31 or less and the cell check bounds the
            // cells' share, so the sum fits 64 bits.
            cost += units << (tables - 1);
            if (cost > maxLayoutCost)
                return cost;
        }
        for (QTextFrame *child : level.frame->childFrames())
            pending.append({child, level.depth + 1, tables});
    }
    return cost;
}

void DocumentBounds::clamp(QTextDocument *document, qreal limit)
{
    QVector<QTextFrame *> frames{document->rootFrame()};
    // The list grows while it is walked, which an index survives and an iterator would not.
    for (int i = 0; i < frames.size(); ++i) {
        QTextFrame *frame = frames.at(i);
        for (QTextFrame *child : frame->childFrames())
            frames.append(child);
        QTextFrameFormat format = frame->frameFormat();
        QTextTable *table = qobject_cast<QTextTable *>(frame);
        if (clampFrame(&format, limit)) {
            if (table)
                table->setFormat(format.toTableFormat());
            else
                frame->setFrameFormat(format);
        }
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                // A cell that spans several places is returned for each of them; it is handled
                // only at its first row and column. One spanning columns 0 and 1 is skipped at
                // column 1.
                if (cell.row() != row || cell.column() != column)
                    continue;
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                if (clampCell(&cellFormat, limit))
                    cell.setFormat(cellFormat);
            }
        }
    }

    // At least 1, since the limit is divided by it: a width of 0.5 would truncate to 0.
    const int indentWidth = qMax(1, int(document->indentWidth()));
    QSet<QTextList *> lists;
    struct Span { int position; int length; QTextCharFormat format; };
    // Merging a format can split or join fragments under the iterator that is reading them, so the
    // runs are noted here and changed after the walk. Their positions still hold then, as format
    // changes neither add nor remove text.
    QVector<Span> spans;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        if (clampBlock(&format, limit, indentWidth))
            cursor.setBlockFormat(format);
        // An empty paragraph has no fragments, yet its own character format still gives its row a
        // height.
        const QTextCharFormat blockCharacters = clampedCharacters(block.charFormat(), limit);
        if (blockCharacters.propertyCount() > 0)
            cursor.mergeBlockCharFormat(blockCharacters);
        if (block.textList())
            lists.insert(block.textList());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat characters = clampedCharacters(fragment.charFormat(), limit);
            if (characters.propertyCount() > 0)
                spans.append({fragment.position(), fragment.length(), characters});
        }
    }
    for (const Span &span : qAsConst(spans)) {
        QTextCursor cursor(document);
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(span.format);
    }
    // Each list once, however many paragraphs belong to it; its indent counts steps as a
    // paragraph's does.
    for (QTextList *list : qAsConst(lists)) {
        QTextListFormat format = list->format();
        if (clampProperties(&format, {QTextFormat::ListIndent}, limit / indentWidth))
            list->setFormat(format);
    }
}
