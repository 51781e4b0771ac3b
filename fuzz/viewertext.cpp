// The viewer's loading of a file (vornmessage -f): any bytes as the file. Once read,
// a plain text is in paragraphs no longer than a piece, at least one a line; where
// no segment reads as UTF-8, it holds every byte up to the first zero byte, one
// Latin-1 character each, without carriage returns; only where the paragraphs break
// may differ from the file's lines.
#include "fuzzapplication.h"
#include "filefeed.h"
#include "textdecoding.h"
#include "textindex.h"
#include "vornmessage.h"
#include "filelayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QTextEdit>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString filePath;

// A broken check is a finding: it ends the run as a crash would, saying which.
void check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeFuzzApplication("fuzz_viewertext");
    filePath = QDir::tempPath() + QString("/fuzz_viewertext-%1.txt").arg(QCoreApplication::applicationPid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QFile file(filePath);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "file.open(QIODevice::WriteOnly | QIODevice::Truncate)");
    check(file.write(bytes) == bytes.size(), "file.write(bytes) == bytes.size()");
    file.close();

    VornMessage viewer;
    viewer.resize(600, 800);
    viewer.layout()->activate();
    viewer.readfile(filePath);
    const QTextEdit *view = viewer.findChild<QTextEdit *>("textEdit");
    const FileLayout *layout = FileLayout::of(view);
    while (layout && !layout->feed()->isFinished()) {
        QCoreApplication::processEvents();
        layout = FileLayout::of(view);
    }
    // A text that looks like markup is shown as rich text, by the toolkit.
    if (!layout)
        return 0;

    QString expected = QString::fromLatin1(bytes.constData());
    expected.remove('\r');
    const QString shown = layout->feed()->text();
    const TextIndex &index = layout->feed()->index();
    bool latin1 = true;
    for (int i = 0; i < index.count() && latin1; ++i) {
        const QByteArray segment = bytes.mid(int(index.at(i).start), index.at(i).bytes);
        latin1 = TextDecoding::encodingOf(segment.constData(), segment.size()) == TextDecoding::Latin1;
    }
    if (latin1)
        check(QString(shown).remove('\n') == QString(expected).remove('\n'), "QString(shown).remove('\\n') == QString(expected).remove('\\n')");
    const QStringList paragraphs = shown.split('\n');
    check(paragraphs.size() >= expected.count('\n') + 1, "paragraphs.size() >= expected.count('\\n') + 1");
    for (const QString &paragraph : paragraphs)
        check(paragraph.size() <= TextIndex::pieceBytes, "paragraph.size() <= TextIndex::pieceBytes");
    return 0;
}
