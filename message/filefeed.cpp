#include "filefeed.h"

#include "textdecoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int readBlock = 256 * 1024;
const qint64 firstSliceBytes = 1024 * 1024;
// Reading is done in slices of this many milliseconds, so that taps are answered
// between them.
const int sliceMs = 8;

} // namespace

namespace {

// The start of a text that tells the width it is wrapped at.
const int flowSampleBytes = 64 * 1024;

} // namespace

FileFeed *FileFeed::open(const QString &path, QObject *parent, bool flow)
{
    // Not blocking: a FIFO without a writer would otherwise hold the open call.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // A file that says it is empty may still have text, as those under /proc do:
    // it is read to its end like a stream.
    const bool stream = !S_ISREG(status.st_mode) || status.st_size == 0;
    if (stream && isatty(fd)) {
        // Read from the background, a terminal would stop the whole process; this
        // way the read fails instead and the text ends there.
        signal(SIGTTIN, SIG_IGN);
    }
    FileFeed *feed = new FileFeed(fd, stream, status.st_size, parent);
    feed->m_flow = flow;
    if (flow && !stream) {
        QByteArray sample(int(qMin<qint64>(flowSampleBytes, status.st_size)), Qt::Uninitialized);
        const ssize_t got = pread(fd, sample.data(), size_t(sample.size()), 0);
        feed->m_index.setFlowWidth(LineFlow::wrapWidth(sample.constData(), int(qMax<ssize_t>(got, 0))));
    }
    // Enough for the first page, and to know whether a short file is markup,
    // before the window is shown; the rest follows between events.
    if (!stream)
        feed->readFile(firstSliceBytes);
    return feed;
}

FileFeed::FileFeed(int fd, bool stream, qint64 size, QObject *parent)
    : QObject(parent),
      m_fd(fd),
      m_stream(stream),
      m_size(size)
{
    if (stream) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, SIGNAL(activated(QSocketDescriptor)), this, SLOT(readStream()));
    } else {
        m_timer = new QTimer(this);
        connect(m_timer, SIGNAL(timeout()), this, SLOT(readFileSlice()));
    }
}

FileFeed::~FileFeed()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileFeed::readFileSlice()
{
    readFile(-1);
}

// Up to the size the file had when it was opened: one that grows all the time
// would otherwise be read for ever.
void FileFeed::readFile(qint64 limit)
{
    const int first = m_index.count() - 1;
    QByteArray buffer(readBlock, Qt::Uninitialized);
    QElapsedTimer clock;
    clock.start();
    qint64 position = m_index.size();
    const qint64 start = m_index.size();
    while (!m_finished && clock.elapsed() < sliceMs && (limit < 0 || position - start <= limit)) {
        const qint64 wanted = qMin<qint64>(readBlock, m_size - position);
        const ssize_t got = wanted > 0 ? pread(m_fd, buffer.data(), size_t(wanted), position) : 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            finish();
            break;
        }
        take(buffer.constData(), int(got));
        position += got;
    }
    emit grown(first);
    if (m_finished) {
        m_timer->stop();
        emit finished();
    } else if (!m_timer->isActive()) {
        m_timer->start(0);
    }
}

void FileFeed::readStream()
{
    const int first = m_index.count() - 1;
    char buffer[64 * 1024];
    const ssize_t got = read(m_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0)
        take(buffer, int(got));
    else
        finish();
    emit grown(first);
    if (m_finished)
        emit finished();
}

void FileFeed::take(const char *data, int size)
{
    if (!m_stream) {
        if (m_index.add(data, size) < size || m_index.isEnded())
            finish();
        return;
    }
    // A stream's first part tells the width it is wrapped at.
    if (m_flow && m_kept.isEmpty())
        m_index.setFlowWidth(LineFlow::wrapWidth(data, qMin(size, flowSampleBytes)));
    int room = int(qMin<qint64>(size, streamLimit - m_kept.size()));
    if (room < size)
        room = int(TextDecoding::completeLength(data, room));
    const int taken = m_index.add(data, room);
    m_kept.append(data, taken);
    if (m_index.isEnded()) {
        finish();
    } else if (room < size) {
        const QByteArray notice = QByteArray("\n") + cutNotice;
        m_index.add(notice.constData(), notice.size());
        m_kept += notice;
        finish();
    }
}

// A stream is closed at its end, so that a writer that goes on learns at once
// that nobody reads; a file stays open to be read back.
void FileFeed::finish()
{
    m_finished = true;
    m_index.finish();
    if (m_stream) {
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_fd);
        m_fd = -1;
    }
}

QByteArray FileFeed::bytes(qint64 offset, int size) const
{
    if (m_stream)
        return m_kept.mid(int(offset), size);
    QByteArray data(size, Qt::Uninitialized);
    int done = 0;
    while (done < size) {
        const ssize_t got = pread(m_fd, data.data() + done, size_t(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += int(got);
    }
    data.truncate(done);
    return data;
}

QString FileFeed::text(int segment) const
{
    const TextIndex::Segment &s = m_index.at(segment);
    QByteArray raw = bytes(s.start, s.bytes);
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    // The end of a text still arriving may be the first part of a character.
    if (!m_finished && segment == m_index.count() - 1)
        raw.truncate(int(TextDecoding::completeLength(raw.constData(), raw.size())));
    // Decided on the bytes as the file has them: a carriage return between two
    // bytes keeps them apart.
    const TextDecoding::Encoding encoding = TextDecoding::encodingOf(raw.constData(), raw.size());
    // The breaks that go, as the index decided them: the segment starts a paragraph.
    if (m_index.flowWidth() > 0) {
        LineFlow flow(m_index.flowWidth(), TextIndex::pieceBytes);
        LineFlow::Decision decisions[2];
        for (int i = 0; i < raw.size(); ++i) {
            const int count = flow.take(raw.at(i), decisions);
            for (int d = 0; d < count; ++d) {
                if (!decisions[d].kept)
                    raw[i - decisions[d].back] = ' ';
            }
        }
    }
    raw.truncate(int(std::remove(raw.begin(), raw.end(), '\r') - raw.begin()));
    if (s.newlineEnd && raw.endsWith('\n'))
        raw.chop(1);

    // A file cut short or rewritten since: as many paragraphs as were counted.
    int newlines = 0;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\n' && ++newlines == s.blocks) {
            raw.truncate(i);
            break;
        }
    }
    if (newlines < s.blocks - 1)
        raw.append(QByteArray(s.blocks - 1 - newlines, '\n'));

    QString text = TextDecoding::decode(raw.constData(), raw.size(), encoding);
    // A document starts a paragraph at these as at a line feed: the paragraphs
    // would no longer be the segment's.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
        else if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

QString FileFeed::unflowedText() const
{
    QByteArray raw = bytes(0, int(qMin<qint64>(m_index.size(), INT_MAX)));
    const int zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    raw.truncate(int(std::remove(raw.begin(), raw.end(), '\r') - raw.begin()));
    return TextDecoding::decode(raw);
}

QString FileFeed::text() const
{
    QString whole;
    for (int i = 0; i < m_index.count(); ++i) {
        if (i > 0)
            whole += '\n';
        whole += text(i);
    }
    return whole;
}
