// What the terminal keeps of a command's output channel.
#include "cappedchannel.h"

#include <QtTest>

// Feeds output to a CappedChannel in chunks and compares what it shows with the expected bytes.
// Each row of channel_data() gives the chunks and the result, and channel() runs once per row on a
// fresh channel. The rows cover the byte limit, the line limit and zero bytes, each also with the
// deciding byte in a later chunk, since a cut must not depend on how the output was split.
class tst_CappedChannel : public QObject
{
    Q_OBJECT

private slots:
    void channel_data();
    void channel();
};

void tst_CappedChannel::channel_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("shown");

    const QByteArray notice = QByteArray("\n") + CappedChannel::cutNotice;
    const QByteArray full(CappedChannel::maxBytes, 'x');
    // Exactly as many line breaks as the limit allows. An unfinished line after them is still
    // kept; it is the next break that cuts.
    const QByteArray lines = QByteArray("a\n").repeated(CappedChannel::maxLines);

    QTest::newRow("under the limits") << QByteArrayList{ "ab\n", "", "cd" } << QByteArray("ab\ncd");
    QTest::newRow("exactly at the byte limit") << QByteArrayList{ full.left(10), full.mid(10) } << full;
    QTest::newRow("one byte over") << QByteArrayList{ full + 'y' } << full + notice;
    // The explicit length is needed: built from the literal alone, the array would end before the
    // zero byte.
    QTest::newRow("a zero byte in a later chunk")
            << QByteArrayList{ "ab", QByteArray("c\0d", 3), "e" } << QByteArray("abc");
    QTest::newRow("a zero byte first") << QByteArrayList{ QByteArray("\0ab", 3) } << QByteArray();
    // Nothing after a zero byte is shown anyway: a channel that ends there is whole.
    QTest::newRow("a zero byte right at the byte limit")
            << QByteArrayList{ full + QByteArray("\0more", 5) } << full;
    QTest::newRow("a zero byte first in a chunk after the byte limit")
            << QByteArrayList{ full, QByteArray("\0more", 5) } << full;
    // CR LF is one line break, as on a terminal, even when the chunks part it; a
    // lone carriage return is one too.
    const QByteArray crlfLines = QByteArray("a\r\n").repeated(CappedChannel::maxLines);
    QTest::newRow("CR LF lines up to the line limit") << QByteArrayList{ crlfLines + "part" }
                                                       << crlfLines + "part";
    // The first chunk and the "\n" replace the three bytes that mid(3) drops, so the breaks again
    // just reach the limit. The pair after "part" is one too many, and the notice follows "part"
    // directly.
    QTest::newRow("CR LF parted by the chunks")
            << QByteArrayList{ "a\r", "\n" + crlfLines.mid(3) + "part\r", "\nmore" }
            << crlfLines + "part" + notice;
    // With a limit of 4 this would be two "\r", then "a\na\n" from `lines`, which makes four
    // breaks. The next "a" is kept and its break cuts.
    QTest::newRow("lone carriage returns as line breaks")
            << QByteArrayList{ QByteArray("\r").repeated(CappedChannel::maxLines / 2), lines, "x" }
            << QByteArray("\r").repeated(CappedChannel::maxLines / 2) + lines.left(CappedChannel::maxLines)
               + "a" + notice;
    QTest::newRow("exactly at the line limit") << QByteArrayList{ lines + "part" } << lines + "part";
    QTest::newRow("the line limit hit mid-chunk")
            << QByteArrayList{ "a\n", lines.mid(2) + "part\nmore" } << lines + "part" + notice;
    QTest::newRow("a chunk after the channel is full by bytes")
            << QByteArrayList{ full, "y" } << full + notice;
    // The cut falls at the break after "part", in the first chunk; the later chunk adds nothing,
    // not even a second notice.
    QTest::newRow("a chunk after the channel is full by lines")
            << QByteArrayList{ lines + "part\n", "more" } << lines + "part" + notice;
}

void tst_CappedChannel::channel()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArray, shown);

    CappedChannel channel;
    for (const QByteArray &chunk : chunks)
        channel.keep(chunk);
    // Sizes come first, so a wrong cut is reported as two numbers rather than as two very long
    // byte arrays.
    QCOMPARE(channel.shown().size(), shown.size());
    QCOMPARE(channel.shown(), shown);
}

QTEST_MAIN(tst_CappedChannel)
#include "tst_cappedchannel.moc"
