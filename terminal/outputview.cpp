#include "outputview.h"

#include "terminaltext.h"
#include "textguard.h"

#include <QTextEdit>

namespace {

// A paragraph separator between the pieces: a line feed there would pair with
// a carriage return at the end of a piece and count as one line break with it.
const QChar separator = QChar::ParagraphSeparator;

} // namespace

QString OutputView::sofar(const QByteArray &standardOutput, const QByteArray &standardError,
                          const QString &note)
{
    QString error = TerminalText::shown(standardError);
    if (!note.isEmpty())
        error += (error.isEmpty() || error.endsWith('\n') ? QString() : QString('\n')) + note;
    return TerminalText::shown(standardOutput) + separator + QLatin1String("stderr:") + separator
            + error;
}

QString OutputView::text(const QByteArray &standardOutput, const QByteArray &standardError,
                         const QString &note)
{
    return sofar(standardOutput, standardError, note) + separator + QLatin1String("finished");
}

// One plain-text load gives the document that four appended paragraphs would: a
// line break inside a piece starts a paragraph there too. It is laid out once
// instead of after every piece, and markup stays as typed.
void OutputView::show(QTextEdit *view, const QByteArray &standardOutput,
                      const QByteArray &standardError)
{
    const QString all = text(standardOutput, standardError);
    // Output that holds a very long word is wrapped anywhere throughout.
    view->setWordWrapMode(TextGuard::wrapMode(all));
    view->setPlainText(all);
}
