#include "outputview.h"

#include "terminaltext.h"

#include <QTextEdit>

namespace {

int longestUnbrokenRun(const QString &text)
{
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        longest = qMax(longest, run);
    }
    return longest;
}

} // namespace

QString OutputView::text(const QByteArray &standardOutput, const QByteArray &standardError)
{
    // A paragraph separator between the pieces: a line feed there would pair with
    // a carriage return at the end of a piece and count as one line break with it.
    const QChar separator = QChar::ParagraphSeparator;
    return TerminalText::shown(standardOutput) + separator + QLatin1String("stderr:") + separator
            + TerminalText::shown(standardError) + separator + QLatin1String("finished");
}

// One plain-text load gives the document that four appended paragraphs would: a
// line break inside a piece starts a paragraph there too. It is laid out once
// instead of after every piece, and markup stays as typed.
void OutputView::show(QTextEdit *view, const QByteArray &standardOutput,
                      const QByteArray &standardError)
{
    const QString all = text(standardOutput, standardError);
    // Word wrapping searches a run without spaces to its end for every line it
    // lays out, which takes minutes for a run of a few hundred thousand
    // characters. Such a run is far wider than the view and is broken anywhere in
    // either mode, so output that holds one is wrapped anywhere throughout.
    view->setWordWrapMode(longestUnbrokenRun(all) > maxWordWrappedRun
                                  ? QTextOption::WrapAnywhere
                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setPlainText(all);
}
