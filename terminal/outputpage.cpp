#include "outputpage.h"

#include "outputview.h"
#include "textguard.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

OutputPage::OutputPage(QTextEdit *view, QObject *parent)
    : QObject(parent),
      view(view)
{
    QScrollBar *bar = view->verticalScrollBar();
    // The page follows its end while it is there; paging away leaves it.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { following = value == bar->maximum(); });
    // New lines, a wider or narrower layout and a zoom all change the range; the
    // toolkit lays a long text out in steps, and the end moves with each.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (following)
            bar->setValue(maximum);
    });
}

void OutputPage::clear()
{
    view->clear();
    shown.clear();
    shownOutput.clear();
    shownError.clear();
    following = true;
}

void OutputPage::showRunning(const QByteArray &standardOutput, const QByteArray &standardError)
{
    if (standardOutput == shownOutput && standardError == shownError && !shown.isEmpty())
        return;
    shownOutput = standardOutput;
    shownError = standardError;
    showText(OutputView::sofar(standardOutput, standardError));
}

void OutputPage::showFinished(const QByteArray &standardOutput, const QByteArray &standardError,
                              const QString &note)
{
    shownOutput = standardOutput;
    shownError = standardError;
    showText(OutputView::text(standardOutput, standardError, note));
    following = true;
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void OutputPage::showText(const QString &text)
{
    // Output that holds a very long word is wrapped anywhere throughout.
    view->setWordWrapMode(TextGuard::wrapMode(text));
    QTextDocument *document = view->document();
    // An edit that could be undone would keep the whole output twice.
    document->setUndoRedoEnabled(false);
    // One character of the text is one position of the document, but for the
    // document's own end; a CR LF would make one position of two characters. An
    // empty page is loaded whole: the toolkit then lays a long text out in steps,
    // where an edit is laid out at once.
    bool edited = false;
    if (!shown.isEmpty() && document->characterCount() - 1 == shown.size()) {
        const auto first = std::mismatch(shown.cbegin(), shown.cend(), text.cbegin(), text.cend());
        const int same = int(first.first - shown.cbegin());
        if (same == shown.size() && same == text.size())
            return;
        QTextCursor cursor(document);
        cursor.setPosition(same);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.insertText(text.mid(same));
        edited = document->characterCount() - 1 == text.size();
    }
    if (!edited)
        view->setPlainText(text);
    shown = text;
}
