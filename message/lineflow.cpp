#include "lineflow.h"

#include <QVector>
#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// A byte that begins a character: neither the rest of a UTF-8 sequence nor the
// carriage return of a CR LF line end.
bool beginsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r';
}

} // namespace

// The length that a twentieth of the lines reach, if most lines come close to it.
int LineFlow::wrapWidth(const char *data, int size)
{
    QVector<int> lengths;
    int length = 0;
    bool ink = false;
    for (int i = 0; i < size && lengths.size() < 4000; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (ink)
                lengths.append(length);
            length = 0;
            ink = false;
        } else if (beginsCharacter(c)) {
            ++length;
            ink = ink || !isSpace(c);
        }
    }
    if (lengths.size() < 10)
        return 0;
    std::sort(lengths.begin(), lengths.end(), std::greater<int>());
    const int width = lengths.at(qMax(3, int(lengths.size() / 20)) - 1);
    const int nearlyFull = int(std::count_if(lengths.cbegin(), lengths.cend(),
                                             [width](int l) { return l >= width - 12; }));
    if (width < 30 || width > 160 || nearlyFull < lengths.size() / 3)
        return 0;
    return width;
}

LineFlow::LineFlow(int width, int bound)
    : m_width(width),
      m_bound(bound)
{
}

void LineFlow::reset()
{
    *this = LineFlow(m_width, m_bound);
}

LineFlow::Decision LineFlow::decide(bool kept)
{
    m_pending = false;
    kept = kept || m_flowBytes - m_back >= m_bound;
    if (kept)
        m_flowBytes = m_back;
    return {kept, m_back};
}

int LineFlow::take(char c, Decision *decisions)
{
    int count = 0;
    ++m_flowBytes;
    if (m_pending) {
        ++m_back;
        if (m_word == 0 && (c == '\n' || isSpace(c)))
            decisions[count++] = decide(true);
        else if (c == '\n' || isSpace(c))
            decisions[count++] = decide(m_pendingLength + 1 + m_word <= m_width);
        else if (beginsCharacter(c) && m_pendingLength + 1 + ++m_word > m_width)
            decisions[count++] = decide(false);
    }
    if (c == '\n') {
        if (!m_ink) {
            m_back = 0;
            decisions[count++] = decide(true);
        } else {
            m_pending = true;
            m_pendingLength = m_line;
            m_back = 0;
            m_word = 0;
        }
        m_line = 0;
        m_ink = false;
    } else if (beginsCharacter(c)) {
        ++m_line;
        m_ink = m_ink || !isSpace(c);
    }
    return count;
}

void LineFlow::takeWithinLine(const char *data, int size)
{
    m_flowBytes += size;
    int i = 0;
    for (; i < size && !m_ink; ++i) {
        if (beginsCharacter(data[i])) {
            ++m_line;
            m_ink = !isSpace(data[i]);
        }
    }
    // Past the first ink only characters are counted, eight bytes at a time: a
    // byte that is the rest of a UTF-8 sequence (10xxxxxx) or a carriage return
    // begins none.
    const quint64 high = 0x8080808080808080ULL;
    const quint64 low = 0x7F7F7F7F7F7F7F7FULL;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        const quint64 continuing = word & ~(word << 1) & high;
        const quint64 other = word ^ 0x0D0D0D0D0D0D0D0DULL;
        const quint64 returns = ~(((other & low) + low) | other) & high;
        m_line += 8 - int(qPopulationCount(continuing)) - int(qPopulationCount(returns));
    }
    for (; i < size; ++i)
        m_line += int(beginsCharacter(data[i]));
}

bool LineFlow::finish(Decision *decision)
{
    if (!m_pending)
        return false;
    *decision = decide(true);
    return true;
}
