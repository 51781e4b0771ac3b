/*
 * Keeps one place per file path in a small text file, read once at construction and rewritten
 * whole by each keep() that is accepted. In memory and on disk the entries run from newest to
 * oldest, at most `bound` of them. Trouble with the file goes to stderr, once per book, and the
 * entries in memory stay usable.
 */
#include "placebook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

// The first line of a places file: what it is, and which form.
const char header[] = "vornmessage places 1";

} // namespace

PlaceBook::PlaceBook(const QString &path)
    : m_path(path)
{
    if (isEnabled())
        read();
}

void PlaceBook::warn(const QString &what)
{
    if (m_warned)
        return;
    m_warned = true;
    std::fprintf(stderr, "vornmessage: places file %s: %s\n", QFile::encodeName(m_path).constData(),
                 what.toLocal8Bit().constData());
}

// Each line after the header: paragraph, character and the file's path, the path
// being the rest of the line.
void PlaceBook::read()
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return;
    // A FIFO or a device would hold the book back, waiting to be read.
    QFile file(m_path);
    if (info.isDir() || !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        warn(info.isDir() ? QStringLiteral("is a directory")
                          : !info.isFile() ? QStringLiteral("not a regular file; it is replaced") : file.errorString());
        return;
    }
    const QList<QByteArray> lines = file.read(bound * 8192).split('\n');
    bool good = lines.value(0) == header;
    for (int i = 1; good && i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // The line feed after the last entry leaves one empty piece at the end; an empty line
        // elsewhere makes the file bad.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        // Only the first two spaces separate, so a path may hold more: "12 40 /a b.txt" gives
        // first 2, second 5, paragraph 12, character 40 and "/a b.txt".
        const int first = line.indexOf(' ');
        const int second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        Entry entry;
        bool paragraphOk = false;
        bool characterOk = false;
        if (second > 0) {
            entry.place.paragraph = line.left(first).toLongLong(&paragraphOk);
            entry.place.character = line.mid(first + 1, second - first - 1).toInt(&characterOk);
            entry.file = QFile::decodeName(line.mid(second + 1));
        }
        good = paragraphOk && characterOk && entry.place.paragraph >= 0 && entry.place.character >= 0
                && QFileInfo(entry.file).isAbsolute();
        if (good && m_entries.size() < bound)
            m_entries.append(entry);
    }
    // One bad line drops the entries already taken from the lines before it too.
    if (!good) {
        m_entries.clear();
        warn(QStringLiteral("not a places file; it is replaced"));
    }
}

PlaceBook::Place PlaceBook::place(const QString &file) const
{
    for (const Entry &entry : m_entries) {
        if (entry.file == file)
            return entry.place;
    }
    return Place();
}

void PlaceBook::keep(const QString &file, Place place)
{
    // A line feed in the path would break its entry in two, and the next read() would then refuse
    // the whole file.
    if (!isEnabled() || !place.isValid() || file.contains('\n'))
        return;
    // The old entry goes first, so a path occurs once and the resize below cuts off the entry kept
    // longest ago.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).file == file) {
            m_entries.remove(i);
            break;
        }
    }
    m_entries.prepend({file, place});
    if (m_entries.size() > bound)
        m_entries.resize(bound);

    QByteArray bytes = QByteArray(header) + '\n';
    for (const Entry &entry : qAsConst(m_entries))
        bytes += QByteArray::number(entry.place.paragraph) + ' ' + QByteArray::number(entry.place.character)
                + ' ' + QFile::encodeName(entry.file) + '\n';
    // The directory is made here, so that a device's start script needs no tools.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The old file is replaced only by commit(), which a failed open or short write skips.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        warn(out.errorString());
}
