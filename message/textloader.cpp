#include "textloader.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {
// About 1,500 lines of a text file: some ten milliseconds of building the document,
// short enough that a tap in between is answered at once.
const int sliceLength = 1 << 14;
}

void TextLoader::setText(QTextEdit *view, const QString &text)
{
    const auto loaders = view->findChildren<TextLoader *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(loaders);

    const int firstEnd = Qt::mightBeRichText(text) ? text.size() : sliceEnd(text, 0);
    if (firstEnd == text.size()) {
        view->setText(text);
        return;
    }
    view->setPlainText(text.left(firstEnd));
    new TextLoader(view, text, firstEnd);
}

TextLoader::TextLoader(QTextEdit *view, const QString &text, int position)
    : QObject(view),
      m_view(view),
      m_text(text),
      m_position(position)
{
    QTimer::singleShot(0, this, SLOT(appendSlice()));
}

// Slices end before a line feed, so each further slice starts a new paragraph
// exactly as the whole text would.
int TextLoader::sliceEnd(const QString &text, int position)
{
    if (text.size() - position <= sliceLength)
        return text.size();
    const int lineEnd = text.indexOf('\n', position + sliceLength);
    return lineEnd < 0 ? text.size() : lineEnd;
}

void TextLoader::appendSlice()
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
