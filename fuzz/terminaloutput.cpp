// A command's two output channels as the terminal gathers and shows them. The input
// is a list of chunks the child writes, each to standard output or error:
//   op & 1     the channel (0 output, 1 error)
//   op & 2     0: a literal chunk: a length byte, then that many bytes
//              1: a long chunk: a 3-byte length, a pattern length 1..8 and the
//                 pattern, repeated to the length (so the caps are within reach)
// Each channel must keep the longest head of what was written, up to its first zero
// byte, that fits the caps (CR LF counted as one line) and does not end inside a
// UTF-8 character, and say "cut"
// exactly when that head is not all of it. What it shows holds no control sequence,
// carriage return or backspace, ends with the cut notice when it was cut, and
// Latin-1 without them shows as it is.
#include "cappedchannel.h"
#include "fuzzapplication.h"
#include "outputview.h"
#include "terminaltext.h"
#include "textdecoding.h"

#include <QTextEdit>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A broken check is a finding: it ends the run as a crash would, saying which.
void check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// What a channel given `written` must show.
QByteArray expectedShown(const QByteArray &written)
{
    const int visible = written.indexOf('\0') < 0 ? written.size() : written.indexOf('\0');
    int kept = 0;
    int lines = 0;
    for (; kept < visible; ++kept) {
        const char c = written.at(kept);
        // As a terminal counts lines: the line feed of CR LF ends no further one.
        const bool lineBreak = c == '\r' || (c == '\n' && (kept == 0 || written.at(kept - 1) != '\r'));
        if (kept == CappedChannel::maxBytes || (lineBreak && lines == CappedChannel::maxLines))
            break;
        if (lineBreak)
            ++lines;
    }
    QByteArray shown = written.left(kept);
    if (kept < visible) {
        shown.truncate(int(TextDecoding::completeLength(shown.constData(), shown.size())));
        shown += QByteArray("\n") + CappedChannel::cutNotice;
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeFuzzApplication("fuzz_terminaloutput");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CappedChannel channels[2];
    QByteArray written[2];
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        QByteArray chunk;
        if (!(op & 2)) {
            const size_t length = at < size ? data[at++] : 0;
            const size_t taken = qMin(length, size - at);
            chunk = QByteArray(reinterpret_cast<const char *>(data + at), int(taken));
            at += taken;
        } else {
            if (size - at < 4)
                break;
            // Up to a little more than a channel keeps.
            const int length = ((data[at] << 16) | (data[at + 1] << 8) | data[at + 2])
                    % (CappedChannel::maxBytes + 65536);
            const size_t patternLength = qMin<size_t>(1 + data[at + 3] % 8, size - at - 4);
            at += 4;
            if (patternLength == 0)
                break;
            const QByteArray pattern(reinterpret_cast<const char *>(data + at), int(patternLength));
            at += patternLength;
            chunk = pattern.repeated(length / int(patternLength) + 1).left(length);
        }
        channels[op & 1].keep(chunk);
        written[op & 1] += chunk;
    }

    for (int i = 0; i < 2; ++i) {
        check(channels[i].shown() == expectedShown(written[i]), "channels[i].shown() == expectedShown(written[i])");
        check(!channels[i].shown().contains('\0'), "!channels[i].shown().contains('\\0')");
    }
    const QByteArray output = channels[0].shown();
    const QByteArray error = channels[1].shown();
    QString pieces[2];
    for (int i = 0; i < 2; ++i) {
        const QByteArray &bytes = channels[i].shown();
        pieces[i] = TerminalText::shown(bytes);
        for (const QChar c : { QChar(0x1b), QChar('\r'), QChar('\b') })
            check(!pieces[i].contains(c), "no control character shown");
        const QByteArray notice = QByteArray("\n") + CappedChannel::cutNotice;
        if (bytes.endsWith(notice))
            check(pieces[i].endsWith(QLatin1String(notice)), "the cut notice shown");
        const bool plain = !bytes.contains('\x1b') && !bytes.contains('\r') && !bytes.contains('\b');
        if (plain && TextDecoding::encodingOf(bytes.constData(), bytes.size()) == TextDecoding::Latin1)
            check(pieces[i] == QString::fromLatin1(bytes), "Latin-1 shown as it is");
    }
    const QString text = OutputView::text(output, error);
    const QChar separator = QChar::ParagraphSeparator;
    check(text == pieces[0] + separator + "stderr:" + separator + pieces[1] + separator + "finished",
          "the four pieces");
    // Laying out megabytes for every input would leave little time for the rest.
    if (output.size() + error.size() < 4096) {
        QTextEdit view;
        OutputView::show(&view, output, error);
        check(view.toPlainText().endsWith("finished"), "view.toPlainText().endsWith(\"finished\")");
    }
    return 0;
}
