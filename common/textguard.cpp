#include "textguard.h"

#include "documentbounds.h"
#include "guardeddocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// Counts taken off the text as it is, which the parser's cannot exceed.
bool parseStaysCheap(const QString &text)
{
    const qint64 elements = text.count(QLatin1Char('<'));
    if (elements > TextGuard::maxElements)
        return false;
    if (text.count(QStringLiteral("img"), Qt::CaseInsensitive) > TextGuard::maxImages)
        return false;
    const qint64 selectors = text.count(QLatin1Char('{')) + text.count(QLatin1Char(','));
    return selectors * elements <= TextGuard::maxStyleMatching;
}

// The longest length a document may hold: the screen's longer side.
qreal screenLimit()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(4096, 4096);
    return qMax(size.width(), size.height());
}

// Spaces that glue the words beside them: the line breaker does not break there.
bool isNoBreakSpace(QChar c)
{
    return c.unicode() == 0x00a0 || c.unicode() == 0x2007 || c.unicode() == 0x202f;
}

} // namespace

bool TextGuard::isRichText(const QString &text)
{
    return Qt::mightBeRichText(text) && markupFits(text);
}

bool TextGuard::markupFits(const QString &text)
{
    GuardedDocument probe;
    return parse(&probe, text, false);
}

Qt::TextFormat TextGuard::format(const QString &text)
{
    return isRichText(text) ? Qt::RichText : Qt::PlainText;
}

// The document is built but not laid out: it has no layout yet.
bool TextGuard::parse(GuardedDocument *document, const QString &text, bool fragment)
{
    if (!parseStaysCheap(text))
        return false;
    document->setUndoRedoEnabled(false);
    if (fragment)
        QTextCursor(document).insertHtml(text);
    else
        document->setHtml(text);
    if (!DocumentBounds::fits(document))
        return false;
    DocumentBounds::clamp(document, screenLimit());
    return true;
}

int TextGuard::longestUnbrokenRun(const QString &text)
{
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() && !isNoBreakSpace(c) ? 0 : run + 1;
        longest = qMax(longest, run);
    }
    return longest;
}

QTextOption::WrapMode TextGuard::wrapMode(const QString &text)
{
    return longestUnbrokenRun(text) > maxWordWrappedRun ? QTextOption::WrapAnywhere
                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// The new document replaces what the view shows: meant for an empty view, or one
// that is given a whole new text next.
void TextGuard::guard(QTextEdit *view)
{
    QTextDocument *current = view->document();
    if (qobject_cast<GuardedDocument *>(current))
        return;
    GuardedDocument *document = new GuardedDocument(view);
    document->setDefaultFont(current->defaultFont());
    document->setUndoRedoEnabled(current->isUndoRedoEnabled());
    view->setDocument(document);
    // As QTextEdit sets up its own document: images are scaled to the screen's
    // resolution as they are there.
    document->documentLayout()->setPaintDevice(view->viewport());
}

// The text is parsed into a document of its own, which the view takes only once it
// is bounded: the view would lay it out at once.
bool TextGuard::setRichText(QTextEdit *view, const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return false;
    QTextDocument *current = view->document();
    GuardedDocument *document = new GuardedDocument(view);
    document->setDefaultFont(current->defaultFont());
    if (!parse(document, text, false)) {
        delete document;
        return false;
    }
    document->setUndoRedoEnabled(current->isUndoRedoEnabled());
    // The view deletes only the document it made itself.
    GuardedDocument *replaced = qobject_cast<GuardedDocument *>(current);
    view->setDocument(document);
    document->documentLayout()->setPaintDevice(view->viewport());
    if (replaced && replaced->parent() == view)
        replaced->deleteLater();
    return true;
}

void TextGuard::setText(QTextEdit *view, const QString &text)
{
    if (setRichText(view, text))
        return;
    guard(view);
    view->setPlainText(text);
}

// As QTextEdit::append() does, a paragraph of its own, then the text: rich text as
// the fragment its parse gave, plain text as it is. Its images come within the
// budget of the view's document, which draws them, and the layout of all appended
// texts together stays within one bound.
void TextGuard::append(QTextEdit *view, const QString &text)
{
    guard(view);
    if (wrapMode(text) == QTextOption::WrapAnywhere)
        view->setWordWrapMode(QTextOption::WrapAnywhere);
    GuardedDocument *document = qobject_cast<GuardedDocument *>(view->document());
    GuardedDocument fragment(nullptr, document);
    fragment.setDefaultFont(document->defaultFont());
    const bool rich = Qt::mightBeRichText(text) && parse(&fragment, text, true)
            && DocumentBounds::layoutCost(document) + DocumentBounds::layoutCost(&fragment)
                    <= DocumentBounds::maxLayoutCost;
    QScrollBar *bar = view->verticalScrollBar();
    const bool atBottom = view->isReadOnly() ? bar->value() >= bar->maximum() : view->textCursor().atEnd();
    view->append(QString());
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    if (rich)
        end.insertFragment(QTextDocumentFragment(&fragment));
    else
        end.insertText(text);
    if (atBottom)
        bar->setValue(bar->maximum());
}
