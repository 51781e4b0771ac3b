/*
 * Lets a QTextEdit scroll through a whole file while only the segments near the screen are kept
 * laid out in m_window. The view's own document stays empty; its layout reports the height of the
 * full text, measured where known and estimated elsewhere, and draw() paints the window at its
 * place. relayout() starts afresh when width or font change, scrolled() moves the window, grown()
 * takes in new segments and measureSome() replaces estimates. They share m_heights and m_tops, so
 * updatePositions() has to follow a change of heights before positions are read.
 */
#include "filelayout.h"

#include "filefeed.h"
#include "pagestep.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The view takes the height as an int. Beyond this, segments not laid out count
// with proportionally less, so the bar still tells the position in the text.
const qint64 heightLimit = qint64(1) << 30;
// Laying out in the background goes in slices of this many milliseconds.
const int measureSliceMs = 8;
// One background slice lays out about this much text at a time.
const int measureBytes = 16 * 1024;

} // namespace

// Ownership forms a chain: the view owns the document, the document its layout, and the layout the
// feed, so deleting the document frees them all.
void FileLayout::show(QTextEdit *view, FileFeed *feed)
{
    detach(view);
    QTextDocument *document = new QTextDocument(view);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(view->font());
    document->setDocumentLayout(new FileLayout(document, view, feed));
    view->setDocument(document);
}

void FileLayout::detach(QTextEdit *view)
{
    FileLayout *layout = of(view);
    if (!layout)
        return;
    // Deleted later: this may run in one of the layout's own slots.
    layout->m_bar->disconnect(layout);
    layout->m_feed->disconnect(layout);
    layout->m_measureTimer->stop();
    // A null view marks the layout as detached; the slots test it and return.
    layout->m_view = nullptr;
    QTextDocument *document = view->document();
    // Given no document, the view makes an empty one of its own, which then needs the view's font.
    view->setDocument(nullptr);
    view->document()->setDefaultFont(view->font());
    document->deleteLater();
}

// Null when the view's document has another layout, which is how callers tell a text held whole
// from a file in parts.
FileLayout *FileLayout::of(const QTextEdit *view)
{
    return qobject_cast<FileLayout *>(view->document()->documentLayout());
}

FileLayout::FileLayout(QTextDocument *document, QTextEdit *view, FileFeed *feed)
    : QAbstractTextDocumentLayout(document),
      m_view(view),
      m_bar(view->verticalScrollBar()),
      m_feed(feed),
      m_window(new QTextDocument(this)),
      m_scratch(new QTextDocument(this)),
      m_measureTimer(new QTimer(this))
{
    feed->setParent(this);
    m_window->setUndoRedoEnabled(false);
    m_scratch->setUndoRedoEnabled(false);
    // A height of -1 stands for a segment not laid out yet. The positions are computed before the
    // signals are connected, as the slots read them.
    m_heights.fill(-1, feed->index().count());
    updatePositions();
    connect(feed, SIGNAL(grown(int)), this, SLOT(grown(int)));
    connect(feed, SIGNAL(finished()), this, SLOT(finished()));
    connect(m_bar, SIGNAL(valueChanged(int)), this, SLOT(scrolled()));
    // A change of range matters too: a scroll value may be waiting for the bar to reach far
    // enough.
    connect(m_bar, SIGNAL(rangeChanged(int,int)), this, SLOT(scrolled()));
    connect(m_measureTimer, SIGNAL(timeout()), this, SLOT(measureSome()));
}

int FileLayout::windowBlockCount() const
{
    // A negative m_first means there is no window; m_last is one past its last segment.
    return m_first < 0 ? 0 : m_window->blockCount();
}

QString FileLayout::paragraphAt(qint64 y) const
{
    if (m_first < 0 || y < top(m_first) || y >= top(m_last))
        return QString();
    return m_window->findBlock(positionAt(y)).text();
}

int FileLayout::firstShownPosition() const
{
    // The bar may stand outside the window, if only in the margin: with a margin of 4, value 0 is
    // read as 4, the top of the first segment.
    return m_first < 0 ? 0 : positionAt(qBound(top(m_first), qint64(m_bar->value()), top(m_last) - 1));
}

qint64 FileLayout::paragraphsBefore(int segment) const
{
    qint64 paragraphs = 0;
    for (int i = 0; i < segment; ++i)
        paragraphs += m_feed->index().at(i).blocks;
    return paragraphs;
}

// Gives the place as paragraph and character, which stay true when the width or font changes,
// unlike a height. setStartPlace() takes the same pair.
bool FileLayout::topPlace(qint64 *paragraph, int *character) const
{
    if (m_first < 0)
        return false;
    *paragraph = 0;
    *character = 0;
    if (m_bar->value() == 0)
        return true;
    const int position = firstShownPosition();
    const QTextBlock block = m_window->findBlock(position);
    *paragraph = paragraphsBefore(m_first) + block.blockNumber();
    *character = position - block.position();
    return true;
}

void FileLayout::setStartPlace(qint64 paragraph, int character)
{
    // Paragraph 0, character 0 is where a text starts anyway, so it counts as no wish. Before the
    // page has a width the wish just waits for the first relayout().
    m_wantedParagraph = paragraph > 0 || character > 0 ? paragraph : -1;
    m_wantedCharacter = character;
    if (m_wantedParagraph >= 0 && m_view && document()->pageSize().width() > 0)
        relayout();
}

int FileLayout::wantedSegment(int *block) const
{
    const TextIndex &index = m_feed->index();
    qint64 first = 0;
    for (int i = 0; i < index.count(); ++i) {
        const int blocks = index.at(i).blocks;
        // The last paragraph of a text still being read may still grow.
        const bool last = i == index.count() - 1 && !m_feed->isFinished();
        // With segments of 3 and 4 paragraphs, paragraph 5 is block 2 of segment 1. While the file
        // is still being read, paragraph 6, the last one, is not accepted yet and the result is
        // -1.
        if (m_wantedParagraph < first + blocks - (last ? 1 : 0)) {
            *block = int(m_wantedParagraph - first);
            return i;
        }
        first += blocks;
    }
    return -1;
}

QVector<qreal> FileLayout::rowTops(qreal from, qreal to) const
{
    if (m_first < 0)
        return {};
    // The shift leaves the margin out, because the window document has the same margin at its own
    // top.
    const qreal shift = m_tops.at(m_first);
    QVector<qreal> tops = PageStep::rowTops(m_window, from - shift, to - shift);
    for (qreal &top : tops)
        top += shift;
    return tops;
}

// The start of the row of the window that lies at a height of the whole text.
int FileLayout::positionAt(qint64 y) const
{
    const qreal inWindow = qreal(y - m_tops.at(m_first));
    QAbstractTextDocumentLayout *layout = m_window->documentLayout();
    const int hit = layout->hitTest(QPointF(m_margin + 1, inWindow), Qt::FuzzyHit);
    QTextBlock block = m_window->findBlock(qMax(hit, 0));
    // The fuzzy hit may name a paragraph that ends at or above the height, so step on to the one
    // that reaches below it.
    while (block.next().isValid() && layout->blockBoundingRect(block).bottom() <= inWindow)
        block = block.next();
    const qreal blockTop = layout->blockBoundingRect(block).top();
    const QTextLayout *rows = block.layout();
    // Searched from the bottom, the first row starting at or above the height is the one that
    // holds it: with rows at 0, 20 and 40, height 30 finds the row at 20.
    for (int i = rows->lineCount() - 1; i >= 0; --i) {
        if (blockTop + rows->lineAt(i).y() <= inWindow)
            return block.position() + rows->lineAt(i).textStart();
    }
    return block.position();
}

void FileLayout::draw(QPainter *painter, const PaintContext &context)
{
    if (m_first < 0)
        return;
    const qreal shift = m_tops.at(m_first);
    PaintContext inWindow = context;
    // The clip moves up by as much as the painter moves down. With the window at 5000, a clip at
    // 5100 becomes 100 in the window's document.
    inWindow.clip = context.clip.translated(0, -shift);
    painter->save();
    painter->translate(0, shift);
    m_window->documentLayout()->draw(painter, inWindow);
    painter->restore();
}

// The view takes no text interaction, so nothing needs a position in the text.
int FileLayout::hitTest(const QPointF &, Qt::HitTestAccuracy) const
{
    return -1;
}

int FileLayout::pageCount() const
{
    return 1;
}

QSizeF FileLayout::documentSize() const
{
    return QSizeF(m_width, qreal(totalHeight()));
}

QRectF FileLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(), documentSize());
}

QRectF FileLayout::blockBoundingRect(const QTextBlock &) const
{
    return QRectF();
}

void FileLayout::documentChanged(int, int, int)
{
    // Until the view has given the page a width there is nothing to lay the text out to.
    if (m_view && document()->pageSize().width() > 0)
        relayout();
}

// Throws away all heights and the window, since they belong to the old width and font, and
// rebuilds around the character that was at the top of the screen.
void FileLayout::relayout()
{
    // Announcing the new size below can lead back into this method. The outer call notices by the
    // changed number that its results are out of date.
    const int generation = ++m_generation;

    // The character at the top left of the screen, as segment and position in it.
    const qint64 value = m_bar->value();
    int anchor = -1;
    int anchorPosition = 0;
    if (value > 0) {
        // Read while the old window and positions still stand. If the window does not hold the
        // place, the start of the segment has to do.
        anchor = segmentAt(value);
        if (anchor >= m_first && anchor < m_last) {
            const int position = positionAt(value);
            const int number = m_window->findBlock(position).blockNumber();
            int firstBlock = 0;
            anchor = m_first;
            // Finds the window's segment that holds the paragraph. With segments of 3 and 5
            // paragraphs, block 4 lies in the second, whose first block is 3.
            while (anchor < m_last - 1 && number >= firstBlock + m_feed->index().at(anchor).blocks)
                firstBlock += m_feed->index().at(anchor++).blocks;
            anchorPosition = position - m_window->findBlockByNumber(firstBlock).position();
        }
    }

    const QTextDocument *view = document();
    // Both documents need the same settings, or heights measured in the scratch document would not
    // fit the window.
    for (QTextDocument *target : {m_window, m_scratch}) {
        target->setDefaultFont(view->defaultFont());
        target->setDefaultTextOption(view->defaultTextOption());
        target->setDocumentMargin(view->documentMargin());
        target->setIndentWidth(view->indentWidth());
        target->setPageSize(view->pageSize());
        // Tab stops and font sizes follow the resolution of the device drawn on.
        target->documentLayout()->setPaintDevice(paintDevice());
    }
    m_margin = view->documentMargin();
    // A single character gives the height of a row: 28 in all with a margin of 4 leaves 20.
    // Estimates for segments not laid out are built on this and on the characters per row.
    m_scratch->setPlainText("x");
    const QSizeF one = m_scratch->documentLayout()->documentSize();
    m_rowHeight = qMax<qreal>(1, one.height() - 2 * m_margin);
    m_width = one.width();
    const qreal charWidth = qMax<qreal>(1, QFontMetricsF(view->defaultFont()).averageCharWidth());
    m_charsPerRow = qMax<qreal>(1, (view->pageSize().width() - 2 * m_margin) / charWidth);
    m_heights.fill(-1);
    m_first = m_last = -1;
    // segmentAt() and top() below need positions that match the cleared heights.
    updatePositions();

    m_pendingSegment = -1;
    qint64 target = 0;
    int wantedBlock = -1;
    // A wished start place counts only while the view is at the top; a reader who has scrolled
    // keeps their place.
    if (anchor < 0 && m_wantedParagraph >= 0) {
        // Forgotten once the bar is there, or when the text ends before it.
        anchor = wantedSegment(&wantedBlock);
        if (anchor < 0 && m_feed->isFinished())
            m_wantedParagraph = -1;
    }
    if (anchor >= 0) {
        // Laid out alone first, so that positions in the segment are positions in the window and
        // the row's new height can be read off.
        buildWindow(anchor, anchor + 1);
        if (wantedBlock >= 0) {
            const QTextBlock block = m_window->findBlockByNumber(wantedBlock);
            anchorPosition = block.position() + qMin(m_wantedCharacter, block.length() - 1);
        }
        const QTextBlock block = m_window->findBlock(anchorPosition);
        const QTextLine line = block.layout()->lineForTextPosition(anchorPosition - block.position());
        m_pendingSegment = anchor;
        m_pendingOffset = qint64(m_window->documentLayout()->blockBoundingRect(block).top() - m_margin
                                 + (line.isValid() ? line.y() : 0));
        target = top(anchor) + m_pendingOffset;
    }
    // The part on the screen is laid out before the view learns the height, so
    // that a short text never has a bar for a moment: the narrower view without it
    // would be laid out again, and so on.
    const int vh = viewportHeight();
    // Covers the screen with one screen's height above it and one below. segmentAt() keeps both
    // ends within the text.
    buildWindow(segmentAt(target - vh), segmentAt(target + 2 * vh) + 1);
    // While the view is in the middle of laying out, its bar may not have the
    // new range yet: the value waits for it.
    m_pending = true;
    // While busy, calls of scrolled() set off by the bar only leave a note. The old state is put
    // back, as this may run inside another busy step.
    const bool busy = m_busy;
    m_busy = true;
    emit documentSizeChanged(documentSize());
    m_busy = busy;
    if (generation != m_generation) {
        // The bar came or went meanwhile and the view was laid out again, within
        // this call: the value that layout waits for is placed now.
        scrolled();
        // The inner call has already seen to the measuring and the repaint.
        return;
    }
    scrolled();
    startMeasuring();
    m_view->viewport()->update();
}

// Places a waiting value, then moves the window if it no longer covers the screen with half a
// screen to spare on both sides.
void FileLayout::scrolled()
{
    if (!m_view)
        return;
    if (m_busy) {
        // Whoever set m_busy looks again afterwards: the loop below by another round, the other
        // methods by calling scrolled() once they are done.
        m_again = true;
        return;
    }
    m_busy = true;
    bool built = false;
    // Each rebuild turns estimates into true heights and may move the bar, so the check is
    // repeated, but only a limited number of times.
    for (int round = 0; round < 4; ++round) {
        m_again = false;
        if (m_pending) {
            const qint64 value = m_pendingSegment < 0 ? 0 : top(m_pendingSegment) + m_pendingOffset;
            // Set too early, the value would be cut to the bar's old range. It is also placed when
            // the bar already has its full range and will not grow to reach it.
            if (m_bar->maximum() >= value
                    || m_bar->maximum() == qMax<qint64>(0, totalHeight() - viewportHeight())) {
                m_pending = false;
                setValue(value);
                if (m_bar->value() == value && value > 0)
                    m_wantedParagraph = -1;
            }
        }
        const int vh = viewportHeight();
        const qint64 value = m_bar->value();
        // With a screen of 800 and the bar at 5000, the window must start by 4600 and reach at
        // least 6200. At either end of the text there is nothing more to cover.
        const bool coveredAbove = m_first == 0 || (m_first > 0 && top(m_first) <= value - vh / 2);
        const bool coveredBelow = m_last == m_heights.size()
                || (m_last > 0 && top(m_last) >= value + vh + vh / 2);
        if (m_first >= 0 && coveredAbove && coveredBelow && !m_again)
            break;
        if (m_first < 0 || !coveredAbove || !coveredBelow) {
            const int anchor = segmentAt(value);
            const qint64 offset = value - top(anchor);
            // Taken before the rebuild, which may replace an estimate. The offset is then scaled:
            // 400 into a segment estimated at 1000 becomes 600 if it turns out to be 1500 high.
            const qint64 before = height(anchor);
            // A reader at the end of a finished file stays at the end, whatever the new heights
            // are.
            const bool atEnd = value > 0 && value >= m_bar->maximum() && m_feed->isFinished();
            buildWindow(segmentAt(value - vh), segmentAt(value + 2 * vh) + 1);
            built = true;
            emit documentSizeChanged(documentSize());
            if (value > 0 && !m_pending)
                setValue(atEnd ? totalHeight() - vh
                               : top(anchor) + offset * height(anchor) / qMax<qint64>(before, 1));
        }
    }
    m_busy = false;
    if (built)
        m_view->viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(m_view, firstShownPosition());
        QAccessible::updateAccessibility(&moved);
    }
}

void FileLayout::grown(int first)
{
    if (!m_view)
        return;
    const int count = m_feed->index().count();
    m_heights.resize(count);
    // The first of these may be an old segment that has gained text, so its height no longer
    // holds.
    for (int i = first; i < count; ++i)
        m_heights[i] = -1;
    // The window goes only if it holds a changed segment. One that ends at 5 survives growth from
    // 5 on, but not from 4 on.
    if (m_last > first)
        m_first = m_last = -1;
    updatePositions();
    // Having scrolled, the reader is no longer sent to the wished place. Otherwise relayout() goes
    // there once the paragraph is read or the file has ended.
    if (m_wantedParagraph >= 0 && m_bar->value() > 0) {
        m_wantedParagraph = -1;
    } else if (m_wantedParagraph >= 0 && document()->pageSize().width() > 0) {
        int block = 0;
        if (wantedSegment(&block) >= 0 || m_feed->isFinished()) {
            relayout();
            return;
        }
    }
    const bool busy = m_busy;
    m_busy = true;
    emit documentSizeChanged(documentSize());
    m_busy = busy;
    scrolled();
}

void FileLayout::finished()
{
    if (m_view)
        startMeasuring();
}

void FileLayout::startMeasuring()
{
    // Waits for the end of the file, since growth undoes heights. Texts above the limit keep their
    // estimates until the window reaches them.
    if (m_feed->isFinished() && m_feed->index().size() <= exactLimit
            && std::find(m_heights.cbegin(), m_heights.cend(), -1) != m_heights.cend())
        m_measureTimer->start(0);
}

// Lays out the segments not laid out yet, some at a time, and keeps the text on
// the screen in place while the parts above it get their true heights.
void FileLayout::measureSome()
{
    // The timer keeps firing, so a turn skipped while busy is made up later.
    if (!m_view || m_busy)
        return;
    QElapsedTimer clock;
    clock.start();
    const qint64 value = m_bar->value();
    const int anchor = segmentAt(value);
    const qint64 offset = value - top(anchor);
    const int count = m_heights.size();
    int next = 0;
    while (clock.elapsed() < measureSliceMs) {
        while (next < count && m_heights.at(next) >= 0)
            ++next;
        if (next == count) {
            m_measureTimer->stop();
            break;
        }
        int end = next;
        int bytes = 0;
        // The size is tested before adding, so at least one segment is taken and the last may
        // overshoot: of segments of 10 KB each, two are laid out together.
        while (end < count && m_heights.at(end) < 0 && bytes < measureBytes)
            bytes += m_feed->index().at(end++).bytes;
        // The scratch document is used so that the window on the screen stays as it is.
        measure(m_scratch, next, end);
        next = end;
    }
    updatePositions();
    const int generation = m_generation;
    m_busy = true;
    emit documentSizeChanged(documentSize());
    // Put back relative to the segment, whose top has moved with the heights above it. If the view
    // was laid out again meanwhile, that layout has chosen the place.
    if (generation == m_generation && value > 0 && !m_pending)
        setValue(top(anchor) + offset);
    m_busy = false;
    scrolled();
}

void FileLayout::buildWindow(int first, int last)
{
    const bool told = m_view && QAccessible::isActive();
    const QString before = told && m_first >= 0 ? m_window->toPlainText() : QString();
    measure(m_window, first, last);
    m_first = first;
    m_last = last;
    updatePositions();
    if (told) {
        // Offsets given to assistive technology count from the window's start, so a new window is
        // announced as a replacement of the whole text from 0.
        QAccessibleTextUpdateEvent update(m_view, 0, before, m_window->toPlainText());
        QAccessible::updateAccessibility(&update);
    }
}

// Lays the segments out in the given document and keeps their heights.
void FileLayout::measure(QTextDocument *target, int first, int last)
{
    QString text;
    for (int i = first; i < last; ++i) {
        if (i > first)
            text += '\n';
        text += m_feed->text(i);
    }
    target->setPlainText(text);
    QAbstractTextDocumentLayout *layout = target->documentLayout();
    const qreal end = layout->documentSize().height() - m_margin;
    qreal y = m_margin;
    int number = 0;
    for (int i = first; i < last; ++i) {
        // Now the number of the next segment's first block: after segments of 3 and 2 paragraphs
        // it is 5. The distance between two such tops is a segment's height; the last one ends at
        // the bottom margin.
        number += m_feed->index().at(i).blocks;
        const qreal next = i + 1 < last
                ? layout->blockBoundingRect(target->findBlockByNumber(number)).top() : end;
        m_heights[i] = qMax(0, qRound(next - y));
        y = next;
    }
}

int FileLayout::segmentAt(qint64 y) const
{
    const qint64 inText = y - qint64(m_margin);
    // With tops 0, 100 and 250, a height of 150 in the text falls in segment 1. The final entry,
    // the end of the text, is left out, so heights beyond it give the last segment.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, inText);
    return int(qBound<qint64>(0, (after - m_tops.cbegin()) - 1, qint64(m_heights.size()) - 1));
}

qint64 FileLayout::top(int segment) const
{
    // Also valid for the number of segments itself, as m_tops has one entry more and ends with the
    // end of the text.
    return qint64(m_margin) + m_tops.at(segment);
}

int FileLayout::height(int segment) const
{
    // Taken from the positions, so it gives the scaled estimate for a segment not laid out.
    return int(m_tops.at(segment + 1) - m_tops.at(segment));
}

// Tops of all segments, from the laid-out heights and estimates for the rest:
// a row per paragraph, more for paragraphs longer than a row.
void FileLayout::updatePositions()
{
    const TextIndex &index = m_feed->index();
    const int count = m_heights.size();
    QVector<qint64> estimates(count);
    qint64 known = 0;
    qint64 estimated = 0;
    for (int i = 0; i < count; ++i) {
        if (m_heights.at(i) >= 0) {
            known += m_heights.at(i);
        } else {
            const TextIndex::Segment &s = index.at(i);
            // 10 paragraphs in 4000 bytes at 100 characters a row count as 40 rows, or 800 high
            // with rows of 20.
            const qreal rows = qMax<qreal>(s.blocks, std::ceil(s.bytes / m_charsPerRow));
            estimates[i] = qMax<qint64>(1, qint64(rows * m_rowHeight));
            estimated += estimates.at(i);
        }
    }
    // Only estimates shrink; measured heights stay exact, so the text on the screen keeps its true
    // size. Estimates of twice the limit with nothing measured are halved.
    const double scale = known + estimated > heightLimit && estimated > 0
            ? qMax<double>(0, double(heightLimit - known) / double(estimated)) : 1.0;
    m_tops.resize(count + 1);
    m_tops[0] = 0;
    for (int i = 0; i < count; ++i)
        m_tops[i + 1] = m_tops.at(i) + (m_heights.at(i) >= 0 ? m_heights.at(i) : qint64(estimates.at(i) * scale));
}

qint64 FileLayout::totalHeight() const
{
    return m_tops.isEmpty() ? 0 : m_tops.last() + qint64(2 * m_margin);
}

int FileLayout::viewportHeight() const
{
    return m_view->viewport()->height();
}

void FileLayout::setValue(qint64 value)
{
    // Bounded as a 64-bit number before it becomes an int. A text shorter than the screen can give
    // a negative value, which ends up as 0.
    m_bar->setValue(int(qBound<qint64>(0, value, qint64(m_bar->maximum()))));
}
