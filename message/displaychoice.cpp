/*
 * Puts a string or a file into a view in place of what it showed. A file read to its end at once
 * is judged immediately; a longer one is laid out in parts, and fileRead() judges it when its feed
 * finishes.
 */
#include "displaychoice.h"

#include "filefeed.h"
#include "filelayout.h"
#include "stringloader.h"
#include "textguard.h"

#include <QFile>
#include <QTextDocument>
#include <QTextEdit>

void DisplayChoice::showText(QTextEdit *view, const QString &text)
{
    clear(view);
    StringLoader::setText(view, text);
}

void DisplayChoice::showFile(QTextEdit *view, const QString &path, bool flow)
{
    if (!QFile::exists(path)) {
        showText(view, "cannot open file: " + path);
        return;
    }
    FileFeed *feed = FileFeed::open(path, nullptr, flow);
    if (!feed) {
        showText(view, QString());
        return;
    }
    QString text;
    // The text is a copy, so the feed can go. Otherwise FileLayout becomes its owner.
    if (feed->isFinished() && richText(feed, &text)) {
        delete feed;
        showText(view, text);
        return;
    }
    clear(view);
    FileLayout::show(view, feed);
    // Created after show(), so the layout's own slot for finished() is connected first.
    if (!feed->isFinished())
        new DisplayChoice(view, feed);
}

DisplayChoice::DisplayChoice(QTextEdit *view, FileFeed *feed)
    : QObject(feed),
      m_view(view),
      m_feed(feed)
{
    connect(feed, SIGNAL(finished()), this, SLOT(fileRead()));
}

// Runs after the layout has taken the end of the file.
void DisplayChoice::fileRead()
{
    const FileLayout *layout = FileLayout::of(m_view);
    QString text;
    // The view may show something else by now.
    if (layout && layout->feed() == m_feed && richText(m_feed, &text))
        showText(m_view, text);
}

void DisplayChoice::clear(QTextEdit *view)
{
    FileLayout::detach(view);
    StringLoader::stop(view);
}

bool DisplayChoice::richText(const FileFeed *feed, QString *text)
{
    if (feed->index().size() > richLimit)
        return false;
    *text = feed->unflowedText();
    return TextGuard::isRichText(*text);
}
