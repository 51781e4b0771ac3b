#include "terminaltext.h"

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
    return asOnScreen(TextDecoding::decodeToZero(channel));
}

QString TerminalText::asOnScreen(const QString &text)
{
    // Most output holds none of them and is shown as it is.
    if (!text.contains(QChar(escape)) && !text.contains('\r') && !text.contains('\b'))
        return text;

    QString screen;
    screen.reserve(text.size());
    QVector<uint> line;
    int column = 0;
    const auto endLine = [&] {
        for (const uint c : qAsConst(line))
            append(screen, c);
        screen += '\n';
        line.clear();
        column = 0;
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
            } else {
                column = 0;
            }
        } else if (c == '\n') {
            endLine();
        } else if (c == '\b') {
            if (column > 0)
                line.remove(--column);
        } else if (column < line.size()) {
            line[column++] = c;
        } else {
            line.append(c);
            ++column;
        }
    }
    for (const uint c : qAsConst(line))
        append(screen, c);
    return screen;
}
