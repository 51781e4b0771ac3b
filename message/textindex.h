#ifndef TEXTINDEX_H
#define TEXTINDEX_H

#include "lineflow.h"

#include <QVector>
#include <QtGlobal>

// Where the paragraphs of a long text lie, kept in segments of a few hundred lines,
// so that any part of the text can be read back and laid out without holding the
// rest. The bytes arrive in order; a zero byte ends the text. Carriage returns count
// as bytes here and are dropped when a segment is read back.
//
// A line longer than pieceBytes is shown as paragraphs of pieceBytes bytes: laying
// out one paragraph without a space takes time that grows with the square of its
// length, and one such line must not freeze the view. A piece ends a few bytes
// early rather than inside a UTF-8 character, which would turn both halves into
// Latin-1.
class TextIndex
{
public:
    static constexpr int segmentBlocks = 256;
    static constexpr int segmentBytes = 16 * 1024;
    static constexpr int pieceBytes = 4096;

    struct Segment
    {
        qint64 start = 0;
        int bytes = 0;           // with a closing line feed, if any
        int blocks = 1;          // paragraphs shown
        bool newlineEnd = false; // the closing line feed is dropped when shown
    };

    // Paragraphs that flow (LineFlow) in a text wrapped at `width`, if not 0;
    // before the first bytes. Segments then end only at breaks that stay.
    void setFlowWidth(int width);
    int flowWidth() const { return m_flow.width(); }
    // Takes the next bytes of the text and returns how many it took: all of them
    // unless a zero byte ended the text.
    int add(const char *data, int size);
    // No more bytes come: a line feed still undecided stays.
    void finish();
    bool isEnded() const { return m_ended; }
    qint64 size() const { return m_tail.start + m_tail.bytes; }

    // The segments in order; the last one is the part after the last full segment
    // (possibly empty: the empty paragraph after a closing line feed). It grows as
    // bytes arrive, the others never change.
    int count() const { return m_segments.size() + 1; }
    const Segment &at(int i) const { return i < m_segments.size() ? m_segments.at(i) : m_tail; }

private:
    int addFlowing(const char *data, int size);
    void take(const LineFlow::Decision &decision);
    void close(bool atNewline, int carried = 0);
    void remember(const char *data, int size);

    QVector<Segment> m_segments;
    Segment m_tail;
    int m_lineBytes = 0;
    // The line's last bytes, up to the longest start of a UTF-8 character.
    char m_recent[3] = {};
    int m_recentBytes = 0;
    bool m_ended = false;
    LineFlow m_flow{0, pieceBytes};
};

#endif
