#ifndef FILELAYOUT_H
#define FILELAYOUT_H

#include "textrows.h"

#include <QAbstractTextDocumentLayout>
#include <QVector>

class QScrollBar;
class QTextEdit;
class QTimer;
class FileFeed;

// Shows a file of any length, from its FileFeed, in a text view by laying out only
// the part near the screen, a "window" of whole segments of the text's index, in a
// document of its own. The view's document stays empty and gets this layout, which
// tells the view the height of the whole text and draws the window where it lies
// in it; so the view's own scroll bar, paging and painting work as for a whole
// document.
//
// Segments not laid out yet count with an estimated height. Once a text of at
// most exactLimit bytes is read, every segment is laid out in the background, and
// the view then looks, screen for screen, as if it held the whole text. Whenever
// laying out finds a segment above the screen taller or shorter than counted, the
// bar moves by as much, so that the text on the screen stays in place. When the
// font or the width changes, the line at the top of the screen stays at the top.
class FileLayout : public QAbstractTextDocumentLayout, public TextRows
{
    Q_OBJECT
    Q_INTERFACES(TextRows)

public:
    static constexpr qint64 exactLimit = 128 * 1024;

    // Shows the feed's text in the view; the layout takes the feed.
    static void show(QTextEdit *view, FileFeed *feed);
    // Gives the view a plain document of its own again.
    static void detach(QTextEdit *view);
    static FileLayout *of(const QTextEdit *view);

    const FileFeed *feed() const { return m_feed; }
    // How many paragraphs are laid out now.
    int windowBlockCount() const;
    // The paragraph shown at a height of the whole text, if it is laid out.
    QString paragraphAt(qint64 y) const;
    // What is laid out now, the screen and its neighbours, for assistive technology:
    // null while nothing is; the height of the whole text at which it starts; the
    // position in it of the screen's first row.
    const QTextDocument *windowDocument() const { return m_first < 0 ? nullptr : m_window; }
    qreal windowTop() const { return m_first < 0 ? 0 : qreal(m_tops.at(m_first)); }
    int firstShownPosition() const;

    // The place of the screen's first row in the text: a paragraph of the text
    // and a character in it; false while nothing is laid out.
    bool topPlace(qint64 *paragraph, int *character) const;
    // Opens the text at a place, once the text is read that far; a place beyond
    // the end of the text opens at its start. Paging meanwhile forgets it.
    void setStartPlace(qint64 paragraph, int character);

    // Rows are known where the text is laid out: the screen and its neighbours.
    QVector<qreal> rowTops(qreal from, qreal to) const override;

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    // The view changed the font, the width or the text options of its document.
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private slots:
    void scrolled();
    void grown(int first);
    void finished();
    void measureSome();

private:
    FileLayout(QTextDocument *document, QTextEdit *view, FileFeed *feed);
    void relayout();
    void buildWindow(int first, int last);
    void measure(QTextDocument *target, int first, int last);
    void placeAround(qint64 value);
    int segmentAt(qint64 y) const;
    qint64 paragraphsBefore(int segment) const;
    // The segment that holds the wanted start place, and the paragraph in it; -1
    // while it is not read yet.
    int wantedSegment(int *block) const;
    int positionAt(qint64 y) const;
    qint64 top(int segment) const;
    int height(int segment) const;
    void updatePositions();
    qint64 totalHeight() const;
    int viewportHeight() const;
    void setValue(qint64 value);
    void startMeasuring();

    QTextEdit *m_view;
    QScrollBar *m_bar;
    FileFeed *m_feed;
    QTextDocument *m_window;
    QTextDocument *m_scratch;
    QTimer *m_measureTimer;
    QVector<int> m_heights;    // laid out at the current font and width; -1: not yet
    QVector<qint64> m_tops;    // from the first paragraph's top, one more than segments
    int m_first = -1;          // the window: segments [m_first, m_last)
    int m_last = -1;
    qreal m_rowHeight = 1;
    qreal m_charsPerRow = 1;
    qreal m_margin = 0;
    qreal m_width = 0;
    // Where the bar goes once the view has its new range: the top of the text, or
    // a height in a segment.
    bool m_pending = false;
    int m_pendingSegment = -1;
    qint64 m_pendingOffset = 0;
    int m_generation = 0;
    qint64 m_wantedParagraph = -1;
    int m_wantedCharacter = 0;
    bool m_busy = false;       // placing the window; calls meanwhile only ask for another round
    bool m_again = false;
};

#endif
