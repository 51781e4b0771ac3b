#include "cappedchannel.h"

void CappedChannel::keep(const QByteArray &chunk)
{
    if (ended || chunk.isEmpty())
        return;
    if (full) {
        cut = true;
        return;
    }
    const int room = maxBytes - bytes.size();
    int kept = 0;
    while (kept < chunk.size() && kept < room) {
        const char c = chunk.at(kept);
        if (c == '\0') {
            ended = true;
            break;
        }
        if (c == '\n' || c == '\r') {
            if (lines == maxLines)
                break;
            ++lines;
        }
        ++kept;
    }
    bytes.append(chunk.constData(), kept);
    if (!ended && kept < chunk.size()) {
        full = true;
        cut = true;
    }
    if (bytes.size() >= maxBytes)
        full = true;
}
