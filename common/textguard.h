#ifndef TEXTGUARD_H
#define TEXTGUARD_H

#include <QString>
#include <QTextOption>

class QTextEdit;

// How every text view of the suite takes a text that a script gave it. Markup is
// shown as the toolkit's rich text only when its layout stays cheap: nesting beyond
// a small depth, or tables nested so that their layout would take minutes (every
// level doubles it), shows as plain text instead. Rich text takes its images only
// through a GuardedDocument. A text with a very long run without spaces is wrapped
// anywhere.
class TextGuard
{
public:
    // Elements open inside one another at most; beyond, the toolkit's parser takes
    // time by the square of the depth and its layout recurses once per level.
    static constexpr int maxNesting = 64;
    // What a layout may cost, counted as characters laid out, each character
    // counting twice per table around it: about half a second on a desktop, as
    // much as a flat text of a megabyte.
    static constexpr qint64 maxLayoutCost = qint64(1) << 21;
    // Output with a longer run of characters without a space is wrapped anywhere.
    static constexpr int maxWordWrappedRun = 1000;

    // What QTextEdit::setText() would show as rich text and may.
    static bool isRichText(const QString &text);
    // Whether markup is shallow and cheap enough to be laid out as rich text.
    static bool markupFits(const QString &text);
    // Qt::RichText or Qt::PlainText for a label that shows `text`.
    static Qt::TextFormat format(const QString &text);

    static int longestUnbrokenRun(const QString &text);
    // Word wrapping searches a run without spaces to its end for every line it lays
    // out, which takes minutes for a run of a few hundred thousand characters. Such
    // a run is far wider than any view and is broken anywhere in either mode.
    static QTextOption::WrapMode wrapMode(const QString &text);

    // Gives the view a GuardedDocument, unless it has one, keeping its font.
    static void guard(QTextEdit *view);
    // QTextEdit::setText() and QTextEdit::append(), guarded.
    static void setText(QTextEdit *view, const QString &text);
    static void append(QTextEdit *view, const QString &text);
};

#endif
