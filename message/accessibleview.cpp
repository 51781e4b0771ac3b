/*
 * Lets assistive technology read the text of a QTextEdit, row by row or by offsets. Reads go
 * through shown(), which picks the window document of a FileLayout if the view has one and the
 * view's own document otherwise, so offsets count from the start of that document and not of the
 * file. Rows come from rowAt(), and the queries for the row before or after step over its edge and
 * hand on to textAtOffset(). Screen positions combine the document's layout with the scroll bars
 * and the height at which the window starts.
 */
#include "accessibleview.h"

#include "filelayout.h"
#include "pagestep.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

// Null for other classes leaves them to the toolkit's own interfaces. The cast relies on the class
// named here deriving from QTextEdit.
QAccessibleInterface *AccessibleView::create(const QString &className, QObject *object)
{
    if (className == QLatin1String("MyTextEdit") && object && object->isWidgetType())
        return new AccessibleView(static_cast<QTextEdit *>(object));
    return nullptr;
}

AccessibleView::AccessibleView(QTextEdit *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

// The constructor takes nothing but a QTextEdit, which is what makes this cast hold.
QTextEdit *AccessibleView::view() const
{
    return static_cast<QTextEdit *>(widget());
}

// Callers test the result for null. The height is 0 for a text held whole, so the same arithmetic
// serves both cases.
const QTextDocument *AccessibleView::shown(qreal *top) const
{
    if (top)
        *top = 0;
    if (const FileLayout *layout = FileLayout::of(view())) {
        if (top)
            *top = layout->windowTop();
        return layout->windowDocument();
    }
    return view()->document();
}

QAccessible::State AccessibleView::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
}

QString AccessibleView::text(QAccessible::Text t) const
{
    // The value is the whole shown document, which for a file shown in parts is the laid-out
    // window.
    if (t == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(t);
}

void *AccessibleView::interface_cast(QAccessible::InterfaceType type)
{
    // The result is a bare pointer, so the conversion to the second base class has to happen here,
    // while the compiler still knows the type and can adjust the address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Taps select nothing, and nothing can be selected from outside either.
void AccessibleView::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int AccessibleView::selectionCount() const
{
    return 0;
}

void AccessibleView::addSelection(int, int) {}
void AccessibleView::removeSelection(int) {}
void AccessibleView::setSelection(int, int, int) {}

// Both branches give a position in the document that shown() returns, so it can be passed straight
// to textAtOffset().
int AccessibleView::cursorPosition() const
{
    if (const FileLayout *layout = FileLayout::of(view()))
        return layout->firstShownPosition();
    return PageStep::topPosition(view());
}

// The view has no cursor: where reading starts follows the screen.
void AccessibleView::setCursorPosition(int) {}

QString AccessibleView::text(int startOffset, int endOffset) const
{
    const QTextDocument *document = shown();
    if (!document || startOffset < 0 || endOffset < startOffset)
        return QString();
    // An end past the last character gives what there is, since mid() stops at the end of the
    // string.
    return document->toPlainText().mid(startOffset, endOffset - startOffset);
}

// Start and end are set only when this returns true. In a paragraph at 100 with 50 characters and
// its separator, wrapped after 30, offset 110 gives 100 to 130 and offset 135 gives 130 to 151.
bool AccessibleView::rowAt(int offset, int *start, int *end) const
{
    const QTextDocument *document = shown();
    if (!document || offset < 0 || offset >= characterCount())
        return false;
    const QTextBlock block = document->findBlock(offset);
    const QTextLayout *rows = block.layout();
    const QTextLine row = rows ? rows->lineForTextPosition(offset - block.position()) : QTextLine();
    // A paragraph without laid-out rows counts as one row.
    if (!row.isValid()) {
        *start = block.position();
        *end = block.position() + block.length();
        return true;
    }
    *start = block.position() + row.textStart();
    *end = *start + row.textLength();
    // The paragraph's end belongs to its last row.
    if (row.lineNumber() == rows->lineCount() - 1)
        *end = block.position() + block.length();
    return true;
}

QString AccessibleView::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    // A caret at the very end is moved back onto the last character, so it reads the last row. In
    // an empty document this gives -1, which rowAt() refuses.
    if (!rowAt(qMin(offset, characterCount() - 1), startOffset, endOffset)) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *endOffset = qMin(*endOffset, characterCount());
    // The end was cut because the last row counts the document's closing separator, which
    // characterCount() leaves out.
    return text(*startOffset, *endOffset);
}

QString AccessibleView::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    int start = 0;
    int end = 0;
    if (!rowAt(qMin(offset, characterCount() - 1), &start, &end) || start == 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // The character just before this row belongs to the row above. A row starting at 0 has none
    // and was answered with -1.
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString AccessibleView::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    int start = 0;
    int end = 0;
    // The offset is not pulled back here: at or past the end there is no row to follow.
    if (!rowAt(offset, &start, &end) || end >= characterCount()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// QTextDocument counts a closing paragraph separator even when empty, so an empty document gives 0
// here.
int AccessibleView::characterCount() const
{
    const QTextDocument *document = shown();
    return document ? document->characterCount() - 1 : 0;
}

QRect AccessibleView::characterRect(int offset) const
{
    qreal top = 0;
    const QTextDocument *document = shown(&top);
    if (!document || offset < 0 || offset >= characterCount())
        return QRect();
    const QTextBlock block = document->findBlock(offset);
    const QTextLine row = block.layout()->lineForTextPosition(offset - block.position());
    if (!row.isValid())
        return QRect();
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const int inBlock = offset - block.position();
    const qreal x = row.cursorToX(inBlock);
    // The cursor position after the character gives its other edge. In right-to-left text that
    // edge lies to the left, hence the minimum and the absolute value below; a separator gets a
    // width of 1.
    const qreal next = inBlock + 1 < block.length() ? row.cursorToX(inBlock + 1) : x;
    const QRectF inDocument(blockRect.left() + qMin(x, next), blockRect.top() + row.y(),
                            qMax<qreal>(qAbs(next - x), 1), row.height());
    // The bar counts in the height of the whole text, the document from its own start. With the
    // bar at 5000 and the window starting at 4800, a row at 260 in the document appears 60 below
    // the top of the view.
    const QPointF scrolled(view()->horizontalScrollBar()->value(),
                           view()->verticalScrollBar()->value() - top);
    const QRect onView = inDocument.translated(-scrolled).toAlignedRect();
    return QRect(view()->viewport()->mapToGlobal(onView.topLeft()), onView.size());
}

// The reverse of characterRect(): the scroll offsets are added instead of taken away. The fuzzy
// hit accepts a point beside the text and gives a nearby position.
int AccessibleView::offsetAtPoint(const QPoint &point) const
{
    qreal top = 0;
    const QTextDocument *document = shown(&top);
    if (!document)
        return -1;
    const QPointF inDocument = QPointF(view()->viewport()->mapFromGlobal(point))
            + QPointF(view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value() - top);
    return document->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
}

// Only taps move the text.
void AccessibleView::scrollToSubstring(int, int) {}

// No formatting is reported, and the range it applies to is empty.
QString AccessibleView::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
