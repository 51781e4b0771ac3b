#ifndef TEXTGUARD_H
#define TEXTGUARD_H

#include <QString>
#include <QTextOption>

class GuardedDocument;
class QTextEdit;

// How every text view of the suite takes a text that a script gave it. Markup is
// shown as the toolkit's rich text only when the toolkit's own parse of it stays
// cheap and what it built can be laid out in bounded time (DocumentBounds), with
// every length clamped to the screen; anything else shows as plain text. Rich text
// takes its images only through a GuardedDocument. A text with a very long run
// without a break is wrapped anywhere.
class TextGuard
{
public:
    // Upper bounds read off the text before the toolkit parses it, each of them
    // counting more than the parser can find: every element begins with a "<", every
    // image element's name is "img", every style selector ends at a "{" or a ",".
    // The parser's time grows with the square of the elements open at once, of the
    // images in one paragraph and of the items of one list, and with the selectors
    // times the elements they are matched against.
    static constexpr int maxElements = 2048;
    static constexpr int maxImages = 256;
    static constexpr qint64 maxStyleMatching = qint64(1) << 18;
    // Output with a longer run of characters without a space is wrapped anywhere.
    static constexpr int maxWordWrappedRun = 1000;

    // What QTextEdit::setText() would show as rich text and may.
    static bool isRichText(const QString &text);
    // Whether markup stays within bounds, parsed and as the toolkit would lay it out.
    static bool markupFits(const QString &text);
    // Qt::RichText or Qt::PlainText for a label that shows `text`.
    static Qt::TextFormat format(const QString &text);

    // The longest run of characters that the line breaker cannot break: spaces end
    // a run, no-break spaces do not.
    static int longestUnbrokenRun(const QString &text);
    // Word wrapping searches a run without spaces to its end for every line it lays
    // out, which takes minutes for a run of a few hundred thousand characters. Such
    // a run is far wider than any view and is broken anywhere in either mode.
    static QTextOption::WrapMode wrapMode(const QString &text);

    // Gives the view a GuardedDocument, unless it has one, keeping its font.
    static void guard(QTextEdit *view);
    // Shows `text` as rich text when it may be, and tells whether it did; otherwise
    // the view is left as it was.
    static bool setRichText(QTextEdit *view, const QString &text);
    // QTextEdit::setText() and QTextEdit::append(), guarded.
    static void setText(QTextEdit *view, const QString &text);
    static void append(QTextEdit *view, const QString &text);

private:
    // Parses rich text into `document` when the parse stays cheap, then bounds it;
    // false when it is not rich text or over a limit.
    static bool parse(GuardedDocument *document, const QString &text, bool fragment);
};

#endif
