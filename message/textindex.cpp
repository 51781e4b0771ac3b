#include "textindex.h"

#include "textdecoding.h"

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

void TextIndex::remember(const char *data, int size)
{
    const int kept = qMin(m_recentBytes, int(sizeof m_recent) - qMin(size, int(sizeof m_recent)));
    std::memmove(m_recent, m_recent + m_recentBytes - kept, size_t(kept));
    const int added = qMin(size, int(sizeof m_recent));
    std::memcpy(m_recent + kept, data + size - added, size_t(added));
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
