#include "terminaltext.h"

#include "cappedchannel.h"
#include "textdecoding.h"

#include <QVector>

namespace {

const uint escape = 0x1b;
const uint bell = 0x07;
const uint stringTerminator = 0x9c;

// The code points of a text; a surrogate pair is one.
class CodePoints
{
public:
    explicit CodePoints(const QString &text) : text(text) {}

    bool atEnd() const { return at >= text.size(); }
    uint peek() const
    {
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, text.at(at + 1));
        return c.unicode();
    }
    uint next()
    {
        const uint c = peek();
        at += QChar::requiresSurrogates(c) ? 2 : 1;
        return c;
    }

private:
    const QString &text;
    int at = 0;
};

void append(QString &text, uint c)
{
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(ushort(c));
    }
}

// Skips what follows an ESC. A sequence cut short by a character it cannot hold
// ends before that character, which is then shown or acted on as any other.
void skipEscape(CodePoints &in)
{
    if (in.atEnd())
        return;
    const uint kind = in.peek();
    if (kind == '[') {
        in.next();
        // Parameters and intermediates, then the final byte.
        while (!in.atEnd()) {
            const uint c = in.peek();
            if (c < 0x20 || c > 0x7e)
                return;
            in.next();
            if (c >= 0x40)
                return;
        }
    } else if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        // A control string, up to BEL or ST (ESC \), or to the end.
        in.next();
        while (!in.atEnd()) {
            const uint c = in.next();
            if (c == bell || c == stringTerminator)
                return;
            if (c == escape && !in.atEnd() && in.peek() == '\\') {
                in.next();
                return;
            }
        }
    } else if (kind >= 0x20 && kind <= 0x7e) {
        // Intermediates (such as "(" of a character set), then one final byte.
        while (!in.atEnd()) {
            const uint c = in.peek();
            if (c < 0x20 || c > 0x7e)
                return;
            in.next();
            if (c >= 0x30)
                return;
        }
    }
}

} // namespace

QString TerminalText::shown(const QByteArray &channel)
{
    // The notice of a cut channel is the terminal's own line, not the command's: a
    // control string the command left open must not take it.
    const QByteArray notice = QByteArray("\n") + CappedChannel::cutNotice;
    if (channel.endsWith(notice)) {
        const QByteArray head = channel.left(channel.size() - notice.size());
        return asOnScreen(TextDecoding::decodeToZero(head)) + QLatin1String(notice);
    }
    return asOnScreen(TextDecoding::decodeToZero(channel));
}

QString TerminalText::asOnScreen(const QString &text)
{
    // Most output holds none of them and is shown as it is.
    if (!text.contains(QChar(escape)) && !text.contains('\r') && !text.contains('\b'))
        return text;

    QString screen;
    screen.reserve(text.size());
    // The line being written, split at the cursor: what lies before it, and what
    // lies after it in reverse order, so that writing, a backspace and a carriage
    // return each cost no more than the characters they move once.
    QVector<uint> before;
    QVector<uint> after;
    const auto endLine = [&] {
        for (const uint c : qAsConst(before))
            append(screen, c);
        for (int i = after.size() - 1; i >= 0; --i)
            append(screen, after.at(i));
        before.clear();
        after.clear();
    };
    CodePoints in(text);
    while (!in.atEnd()) {
        const uint c = in.next();
        if (c == escape) {
            skipEscape(in);
        } else if (c == '\r') {
            if (!in.atEnd() && in.peek() == '\n') {
                in.next();
                endLine();
                screen += '\n';
            } else {
                for (int i = before.size() - 1; i >= 0; --i)
                    after.append(before.at(i));
                before.clear();
            }
        } else if (c == '\n') {
            endLine();
            screen += '\n';
        } else if (c == '\b') {
            if (!before.isEmpty())
                before.removeLast();
        } else {
            if (!after.isEmpty())
                after.removeLast();
            before.append(c);
        }
    }
    endLine();
    return screen;
}
