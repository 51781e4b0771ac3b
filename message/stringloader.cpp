#include "stringloader.h"

#include "textguard.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {
// About 1,500 lines of a text file: some ten milliseconds of building the document,
// short enough that a tap in between is answered at once.
const int sliceLength = 1 << 14;
}

void StringLoader::setText(QTextEdit *view, const QString &text)
{
    stop(view);

    view->setWordWrapMode(TextGuard::wrapMode(text));
    if (TextGuard::setRichText(view, text))
        return;
    const int firstEnd = sliceEnd(text, 0);
    TextGuard::guard(view);
    view->setPlainText(text.left(firstEnd));
    if (firstEnd == text.size())
        return;
    new StringLoader(view, text, firstEnd);
}

void StringLoader::stop(QTextEdit *view)
{
    const auto loaders = view->findChildren<StringLoader *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(loaders);
}

StringLoader::StringLoader(QTextEdit *view, const QString &text, int position)
    : QObject(view),
      m_view(view),
      m_text(text),
      m_position(position)
{
    QTimer::singleShot(0, this, SLOT(appendSlice()));
}

// Slices end before a line end, so each further slice starts a new paragraph
// exactly as the whole text would. A carriage return before the line feed stays
// with it: on its own at the end of a slice it would make a paragraph of its own.
int StringLoader::sliceEnd(const QString &text, int position)
{
    if (text.size() - position <= sliceLength)
        return text.size();
    const int lineEnd = text.indexOf('\n', position + sliceLength);
    if (lineEnd < 0)
        return text.size();
    return text.at(lineEnd - 1) == '\r' ? lineEnd - 1 : lineEnd;
}

void StringLoader::appendSlice()
{
    const int end = sliceEnd(m_text, m_position);
    QTextDocument *document = m_view->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_text.mid(m_position, end - m_position));
    document->setUndoRedoEnabled(undo);
    m_position = end;

    if (m_position < m_text.size())
        QTimer::singleShot(0, this, SLOT(appendSlice()));
    else
        deleteLater();
}
