#include "cappedchannel.h"

#include "textdecoding.h"

void CappedChannel::keep(const QByteArray &chunk)
{
    if (ended || cut)
        return;
    int kept = 0;
    for (; kept < chunk.size(); ++kept) {
        const char c = chunk.at(kept);
        if (c == '\0') {
            ended = true;
            break;
        }
        // A byte that would be shown but has no room: this and the rest are cut.
        // Only such a byte cuts; a zero byte at the limit ends a whole channel.
        // The line feed of CR LF breaks no further line; the chunks may part them.
        const bool lineBreak = c == '\r' || (c == '\n' && !afterCarriageReturn);
        if (bytes.size() + kept == maxBytes || (lineBreak && lines == maxLines)) {
            cut = true;
            break;
        }
        if (lineBreak)
            ++lines;
        afterCarriageReturn = c == '\r';
    }
    bytes.append(chunk.constData(), kept);
    // A character cut in two would make the whole channel read as Latin-1.
    if (cut)
        bytes.truncate(int(TextDecoding::completeLength(bytes.constData(), bytes.size())));
}
