#include "textindex.h"

#include <cstring>

int TextIndex::add(const char *data, int size)
{
    if (m_ended)
        return 0;
    const char *p = data;
    const char *end = data + size;
    if (const void *zero = std::memchr(data, 0, size)) {
        end = static_cast<const char *>(zero);
        m_ended = true;
    }
    while (p < end) {
        // A full piece is cut only once more of its line follows, so that a line of
        // exactly pieceBytes bytes stays one paragraph.
        if (m_lineBytes == pieceBytes && *p != '\n')
            close(false);
        const qint64 span = qMin<qint64>(end - p, qMax(pieceBytes - m_lineBytes, 1));
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', span));
        if (!newline) {
            m_tail.bytes += int(span);
            m_lineBytes += int(span);
            p += span;
            continue;
        }
        m_tail.bytes += int(newline + 1 - p);
        ++m_tail.blocks;
        m_lineBytes = 0;
        p = newline + 1;
        if (m_tail.blocks > segmentBlocks || m_tail.bytes >= segmentBytes)
            close(true);
    }
    return int(end - data);
}

// The tail's blocks count its line feeds plus the paragraph after the last one.
void TextIndex::close(bool atNewline)
{
    Segment segment = m_tail;
    if (atNewline) {
        --segment.blocks;
        segment.newlineEnd = true;
    }
    m_segments.append(segment);
    m_tail = Segment();
    m_tail.start = segment.start + segment.bytes;
    m_lineBytes = 0;
}
