#include "textindex.h"

#include "textdecoding.h"

#include <cstring>

void TextIndex::setFlowWidth(int width)
{
    m_flow = LineFlow(width, pieceBytes);
}

int TextIndex::add(const char *data, int size)
{
    if (m_ended)
        return 0;
    if (m_flow.width() > 0)
        return addFlowing(data, size);
    const char *p = data;
    const char *end = data + size;
    if (const void *zero = std::memchr(data, 0, size)) {
        end = static_cast<const char *>(zero);
        m_ended = true;
    }
    while (p < end) {
        // A full piece is cut only once more of its line follows, so that a line of
        // exactly pieceBytes bytes stays one paragraph.
        if (m_lineBytes == pieceBytes && *p != '\n') {
            const bool continues = (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
            close(false, continues ? int(m_recentBytes - TextDecoding::completeLength(m_recent, m_recentBytes)) : 0);
        }
        const qint64 span = qMin<qint64>(end - p, qMax(pieceBytes - m_lineBytes, 1));
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', span));
        if (!newline) {
            m_tail.bytes += int(span);
            m_lineBytes += int(span);
            remember(p, int(span));
            p += span;
            continue;
        }
        m_tail.bytes += int(newline + 1 - p);
        ++m_tail.blocks;
        m_lineBytes = 0;
        m_recentBytes = 0;
        p = newline + 1;
        if (m_tail.blocks > segmentBlocks || m_tail.bytes >= segmentBytes)
            close(true);
    }
    return int(end - data);
}

// A line feed is a paragraph's end only once what follows it has decided that it
// stays: the bytes around it are taken one at a time, the rest of a line at once.
int TextIndex::addFlowing(const char *data, int size)
{
    const void *zero = std::memchr(data, 0, size_t(size));
    const int usable = zero ? int(static_cast<const char *>(zero) - data) : size;
    for (int i = 0; i < usable; ++i) {
        if (!m_flow.isDeciding() && m_lineBytes < pieceBytes) {
            const char *start = data + i;
            const void *lineFeed = std::memchr(start, '\n', size_t(usable - i));
            const int run = qMin(lineFeed ? int(static_cast<const char *>(lineFeed) - start) : usable - i,
                                 pieceBytes - m_lineBytes);
            if (run > 0) {
                m_tail.bytes += run;
                m_lineBytes += run;
                remember(start, run);
                m_flow.takeWithinLine(start, run);
                i += run - 1;
                continue;
            }
        }
        const char c = data[i];
        if (m_lineBytes == pieceBytes && c != '\n') {
            const bool continues = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
            const int carried = continues ? int(m_recentBytes - TextDecoding::completeLength(m_recent, m_recentBytes)) : 0;
            close(false, carried);
            // The next segment is read back from its own start.
            m_flow.reset();
            LineFlow::Decision none[2];
            for (int k = m_recentBytes - carried; k < m_recentBytes; ++k)
                m_flow.take(m_recent[k], none);
        }
        ++m_tail.bytes;
        if (c == '\n') {
            m_lineBytes = 0;
            m_recentBytes = 0;
        } else {
            ++m_lineBytes;
            remember(&c, 1);
        }
        LineFlow::Decision decisions[2];
        const int count = m_flow.take(c, decisions);
        for (int d = 0; d < count; ++d)
            take(decisions[d]);
    }
    if (zero) {
        m_ended = true;
        finish();
        return usable;
    }
    return size;
}

void TextIndex::take(const LineFlow::Decision &decision)
{
    if (!decision.kept)
        return;
    ++m_tail.blocks;
    if (m_tail.blocks > segmentBlocks || m_tail.bytes >= segmentBytes) {
        const int lineBytes = m_lineBytes;
        close(true, decision.back);
        m_lineBytes = lineBytes;
    }
}

void TextIndex::finish()
{
    LineFlow::Decision decision;
    if (m_flow.width() > 0 && m_flow.finish(&decision))
        take(decision);
}

// A few bytes, moved by hand: this runs for nearly every byte of a flowing text.
void TextIndex::remember(const char *data, int size)
{
    const int room = int(sizeof m_recent);
    const int added = qMin(size, room);
    const int kept = qMin(m_recentBytes, room - added);
    for (int i = 0; i < kept; ++i)
        m_recent[i] = m_recent[m_recentBytes - kept + i];
    for (int i = 0; i < added; ++i)
        m_recent[kept + i] = data[size - added + i];
    m_recentBytes = kept + added;
}

// The tail's blocks count its line feeds plus the paragraph after the last one.
// The last `carried` bytes of a piece begin the next one.
void TextIndex::close(bool atNewline, int carried)
{
    Segment segment = m_tail;
    segment.bytes -= carried;
    if (atNewline) {
        --segment.blocks;
        segment.newlineEnd = true;
    }
    m_segments.append(segment);
    m_tail = Segment();
    m_tail.start = segment.start + segment.bytes;
    m_tail.bytes = carried;
    m_lineBytes = carried;
}
