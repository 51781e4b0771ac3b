// The index of a long text: where its segments start, how many bytes and paragraphs
// each holds, and where the text ends, for bytes given at once or a few at a time.
#include "textindex.h"

#include <QtTest>

namespace {

// "start+bytes/blocks", with "n" when a closing line feed is dropped, one a segment.
QString describe(const TextIndex &index)
{
    QStringList segments;
    for (int i = 0; i < index.count(); ++i) {
        const TextIndex::Segment &s = index.at(i);
        segments << QString("%1+%2/%3%4").arg(s.start).arg(s.bytes).arg(s.blocks).arg(s.newlineEnd ? "n" : "");
    }
    return segments.join(' ');
}

} // namespace

class tst_TextIndex : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
    void flowing();
};

void tst_TextIndex::segments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("segments");
    QTest::addColumn<int>("taken");

    const int piece = TextIndex::pieceBytes;
    QTest::newRow("empty") << QByteArray() << "0+0/1" << 0;
    QTest::newRow("one line") << QByteArray("one\n") << "0+4/2" << 4;
    QTest::newRow("no line feed at the end") << QByteArray("one\ntwo") << "0+7/2" << 7;
    // A segment ends after a line feed, so a carriage return stays with its line feed.
    QTest::newRow("CR LF across a segment edge") << QByteArray("a\r\n").repeated(257)
            << "0+768/256n 768+3/2" << 771;
    QTest::newRow("the paragraph limit") << QByteArray("\n").repeated(TextIndex::segmentBlocks)
            << "0+256/256n 256+0/1" << 256;
    QTest::newRow("one line less than the limit") << QByteArray("\n").repeated(TextIndex::segmentBlocks - 1)
            << "0+255/256" << 255;
    // 164 lines of 100 bytes pass 16 KiB.
    QTest::newRow("the byte limit") << (QByteArray(99, 'x') + '\n').repeated(165)
            << "0+16400/164n 16400+100/2" << 16500;
    QTest::newRow("a line of one piece") << QByteArray(piece, 'x') + '\n' << "0+4097/2" << piece + 1;
    QTest::newRow("a line of one piece, no line feed") << QByteArray(piece, 'x') << "0+4096/1" << piece;
    QTest::newRow("a line a byte longer") << QByteArray(piece + 1, 'x') << "0+4096/1 4096+1/1" << piece + 1;
    QTest::newRow("lines before a long line") << QByteArray("ab\n") + QByteArray(piece + 2, 'x') + '\n'
            << "0+4099/2 4099+3/2" << piece + 6;
    QTest::newRow("a zero byte ends the text") << QByteArray("ab\0cd", 5) << "0+2/1" << 2;
    QTest::newRow("a zero byte first") << QByteArray("\0ab", 3) << "0+0/1" << 0;
    QTest::newRow("a UTF-8 character across a piece edge") << QByteArray(piece - 1, 'x') + "\xC3\xA9"
            << "0+4095/1 4095+2/1" << piece + 1;
    QTest::newRow("a four-byte character across a piece edge") << QByteArray(piece - 3, 'x') + "\xF0\x9F\x98\x80y"
            << "0+4093/1 4093+5/1" << piece + 2;
    QTest::newRow("a Latin-1 byte at a piece edge") << QByteArray(piece - 1, 'x') + "\xE9y"
            << "0+4096/1 4096+1/1" << piece + 1;
    QTest::newRow("a zero byte after a piece") << QByteArray(piece, 'x') + QByteArray("\0y", 2)
            << "0+4096/1" << piece;
}

// Given at once, a few bytes at a time or one by one, the index is the same.
void tst_TextIndex::segments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, segments);
    QFETCH(int, taken);

    for (int chunk : {int(bytes.size()), 7, 1}) {
        TextIndex index;
        int took = 0;
        for (int at = 0; at < bytes.size(); at += qMax(chunk, 1))
            took += index.add(bytes.constData() + at, qMin(qMax(chunk, 1), int(bytes.size()) - at));
        const QByteArray given = "chunks of " + QByteArray::number(chunk);
        QVERIFY2(describe(index) == segments, qPrintable(given + ": " + describe(index)));
        QVERIFY2(took == taken, given.constData());
        QCOMPARE(index.size(), qint64(taken));
        QCOMPARE(index.isEnded(), bytes.contains('\0'));
    }
}

// A text wrapped by hand, of two-byte characters and CR LF ends, each line just
// short enough to keep its break (the next line's first word fits after it) or
// just too long: a character counted wrong flips a break. The breaks that stay are
// those that LineFlow decides a byte at a time, whether the bytes come at once or
// one by one.
void tst_TextIndex::flowing()
{
    const int width = 44;
    const auto word = [](int k) { return QByteArray("\xC3\xA9").repeated(1 + k % 15); };
    QByteArray bytes;
    for (int k = 0; k < 400; ++k) {
        const int characters = 1 + k % 15 + 1;
        const int fill = (k % 2 ? width : width + 1) - 1 - (1 + (k + 1) % 15) - characters;
        bytes += word(k) + ' ' + QByteArray(fill, 'x') + (k % 2 ? "\r\n" : "\n");
        if (k % 50 == 49)
            bytes += '\n';
    }
    LineFlow flow(width, TextIndex::pieceBytes);
    LineFlow::Decision decisions[2];
    int kept = 0;
    for (char c : bytes) {
        const int count = flow.take(c, decisions);
        for (int d = 0; d < count; ++d)
            kept += decisions[d].kept;
    }
    kept += flow.finish(decisions) && decisions[0].kept;
    QVERIFY(kept > 20 && kept < 400);

    for (int chunk : {int(bytes.size()), 7, 1}) {
        TextIndex index;
        index.setFlowWidth(width);
        for (int at = 0; at < bytes.size(); at += chunk)
            index.add(bytes.constData() + at, qMin(chunk, int(bytes.size()) - at));
        index.finish();
        int blocks = 0;
        for (int i = 0; i < index.count(); ++i)
            blocks += index.at(i).blocks;
        QVERIFY2(blocks == kept + 1, qPrintable(QString("chunks of %1: %2 paragraphs, %3 breaks kept")
                                                .arg(chunk).arg(blocks).arg(kept)));
    }
}

QTEST_MAIN(tst_TextIndex)
#include "tst_textindex.moc"
