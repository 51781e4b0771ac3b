#include "textguard.h"

#include "guardeddocument.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QVector>

namespace {

// The element names the toolkit's parser reads, lower case, as it reads them: up to
// a space, ">", "<", "=" or "/>".
QString tagName(const QString &text, int *pos)
{
    QString name;
    const int size = text.size();
    while (*pos < size) {
        const QChar c = text.at(*pos);
        if (c == '>' || c == '<' || c == '=' || c.isSpace()
                || (c == '/' && *pos + 1 < size && text.at(*pos + 1) == '>'))
            break;
        name += c.toLower();
        ++*pos;
    }
    return name;
}

// Moves past the ">" that ends a tag, quoted attribute values skipped as the parser
// skips them; tells whether a "/" closed the element in the tag itself.
bool skipTag(const QString &text, int *pos)
{
    bool closed = false;
    QChar last;
    const int size = text.size();
    while (*pos < size) {
        const QChar c = text.at((*pos)++);
        if (c == '>')
            break;
        if (c == '/')
            closed = true;
        if ((c == '"' || c == '\'') && last == '=') {
            const int end = text.indexOf(c, *pos);
            *pos = end < 0 ? size : end + 1;
        }
        if (!c.isSpace())
            last = c;
    }
    return closed;
}

void skipDeclaration(const QString &text, int *pos)
{
    const bool comment = QStringView(text).mid(*pos, 3) == QLatin1String("!--");
    const int end = comment ? text.indexOf(QLatin1String("-->"), *pos + 3) : text.indexOf('>', *pos);
    *pos = end < 0 ? text.size() : end + (comment ? 3 : 1);
}

// The elements that the parser does not open inside the element on top but next to
// it, closing what stands in the way: a new paragraph or list item beside the last,
// a cell only inside a row, a row only inside a table or its sections.
bool opensBeside(const QString &name, const QString &top)
{
    if (name == QLatin1String("p") || name == QLatin1String("li"))
        return top == name;
    if (name == QLatin1String("td") || name == QLatin1String("th"))
        return top != QLatin1String("tr");
    if (name == QLatin1String("tr"))
        return top != QLatin1String("table") && top != QLatin1String("thead")
                && top != QLatin1String("tbody") && top != QLatin1String("tfoot");
    if (name == QLatin1String("thead") || name == QLatin1String("tbody")
            || name == QLatin1String("tfoot") || name == QLatin1String("caption"))
        return top != QLatin1String("table");
    if (name == QLatin1String("dd"))
        return top != QLatin1String("dt") && top != QLatin1String("dl");
    if (name == QLatin1String("dt"))
        return top != QLatin1String("dl");
    return false;
}

bool isEmptyElement(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("img")
            || name == QLatin1String("hr") || name == QLatin1String("meta");
}

} // namespace

bool TextGuard::isRichText(const QString &text)
{
    return Qt::mightBeRichText(text) && markupFits(text);
}

// A walk through the tags that keeps the stack of open elements the way the
// toolkit's parser builds it, without building anything: the depth it reaches, and
// the layout's cost, which doubles inside each table.
bool TextGuard::markupFits(const QString &text)
{
    QVector<QString> open;
    int tables = 0;
    qint64 cost = 0;
    const auto add = [&cost](qint64 units, int tables) {
        cost += tables >= 40 ? maxLayoutCost + 1 : units << tables;
        return cost <= maxLayoutCost;
    };
    const auto pop = [&open, &tables] {
        if (open.takeLast() == QLatin1String("table"))
            --tables;
    };
    const int size = text.size();
    int pos = 0;
    while (pos < size) {
        const int tag = text.indexOf('<', pos);
        if (!add(qint64((tag < 0 ? size : tag) - pos), tables))
            return false;
        if (tag < 0)
            break;
        pos = tag + 1;
        while (pos < size && text.at(pos).isSpace())
            ++pos;
        if (pos < size && text.at(pos) == '!') {
            skipDeclaration(text, &pos);
            continue;
        }
        if (pos < size && text.at(pos) == '/') {
            ++pos;
            const QString name = tagName(text, &pos).trimmed();
            skipTag(text, &pos);
            const int at = open.lastIndexOf(name);
            while (at >= 0 && open.size() > at)
                pop();
            continue;
        }
        const QString name = tagName(text, &pos);
        const bool closed = skipTag(text, &pos);
        while (!open.isEmpty() && opensBeside(name, open.last()))
            pop();
        if (name == QLatin1String("td") || name == QLatin1String("th")) {
            // Every cell costs about as much as a line of text.
            if (!add(64, tables))
                return false;
        }
        if (closed || isEmptyElement(name))
            continue;
        open.append(name);
        if (name == QLatin1String("table"))
            ++tables;
        if (open.size() > maxNesting)
            return false;
    }
    return true;
}

Qt::TextFormat TextGuard::format(const QString &text)
{
    return isRichText(text) ? Qt::RichText : Qt::PlainText;
}

int TextGuard::longestUnbrokenRun(const QString &text)
{
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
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

void TextGuard::setText(QTextEdit *view, const QString &text)
{
    guard(view);
    if (isRichText(text))
        view->setHtml(text);
    else
        view->setPlainText(text);
}

void TextGuard::append(QTextEdit *view, const QString &text)
{
    guard(view);
    if (wrapMode(text) == QTextOption::WrapAnywhere)
        view->setWordWrapMode(QTextOption::WrapAnywhere);
    if (!Qt::mightBeRichText(text) || markupFits(text)) {
        view->append(text);
        return;
    }
    // A paragraph as append() starts it, then the text as it is.
    view->append(QString());
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}
