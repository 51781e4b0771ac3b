// Paragraphs of a text wrapped by hand, flowing with vornmessageReflow=1: which
// line breaks go and which stay, in a short book and in one read in parts.
#include "viewertest.h"

#include "lineflow.h"

#include <QtTest>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace ViewerTest;

class tst_VornMessageFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void flowedBook();
    void longBookFlowsAsAWhole();
    void notWrappedByHand_data();
    void notWrappedByHand();

private:
    QString shownFile(const QString &path, const QByteArray &bytes, Viewer *viewer);

    QTemporaryDir dir;
};

void tst_VornMessageFlow::initTestCase()
{
    QVERIFY(dir.isValid());
    qputenv("vornmessageReflow", "1");
}

QString tst_VornMessageFlow::shownFile(const QString &path, const QByteArray &bytes, Viewer *viewer)
{
    if (!writeFile(path, bytes))
        return QString();
    viewer->window.start({"vornmessage", "-f", path});
    if (!QTest::qWaitForWindowExposed(&viewer->window) || !viewer->layout())
        return QString();
    if (!QTest::qWaitFor([viewer] { return viewer->layout()->feed()->isFinished(); }))
        return QString();
    return viewer->shown();
}

// Wrapped at 60 columns: the breaks inside a paragraph go; a heading, a blank
// line, indented verse, a list and a paragraph's short last line keep theirs.
void tst_VornMessageFlow::flowedBook()
{
    const QByteArray book =
            "A Short Book\n"
            "\n"
            "It was a long time ago that the reader first opened this book\n"
            "and found every line wrapped by hand at sixty columns or so,\n"
            "which made the lines alternate long, short.\n"
            "This line ends the paragraph.\n"
            "The next paragraph starts without a blank line and goes on to\n"
            "the end of a second line that is also wrapped by the author.\n"
            "    Verse, indented, keeps its own lines\n"
            "    line after line\n"
            "- a list item\n"
            "\n"
            "The end.\n";
    const QString expected =
            "A Short Book\n"
            "\n"
            "It was a long time ago that the reader first opened this book "
            "and found every line wrapped by hand at sixty columns or so, "
            "which made the lines alternate long, short.\n"
            "This line ends the paragraph.\n"
            "The next paragraph starts without a blank line and goes on to "
            "the end of a second line that is also wrapped by the author.\n"
            "    Verse, indented, keeps its own lines\n"
            "    line after line\n"
            "- a list item\n"
            "\n"
            "The end.\n";
    const QString path = dir.filePath("book.txt");
    Viewer viewer;
    // More of the same, so that the width the text is wrapped at shows.
    QByteArray bytes = book;
    for (int i = 0; i < 20; ++i)
        bytes += "\n" + book;
    QCOMPARE(shownFile(path, bytes, &viewer).left(expected.size()), expected);
    // On the screen: the third row starts the flowed paragraph, which is one.
    const qreal third = viewer.view->document()->documentMargin() + 2.5 * viewer.view->fontMetrics().lineSpacing();
    QCOMPARE(viewer.layout()->paragraphAt(qint64(third)), expected.section('\n', 2, 2));
    // The file is as it was.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// A book read and laid out in parts flows as it would read whole, across the
// parts, with no paragraph longer than a piece.
void tst_VornMessageFlow::longBookFlowsAsAWhole()
{
    QByteArray bytes;
    for (int p = 0; p < 3000; ++p) {
        QByteArray line = "Paragraph " + QByteArray::number(p) + ".";
        for (int w = 0; w < 20 + (p * 13) % 90; ++w) {
            const QByteArray word = w % 7 ? "word" : "incomprehensible";
            if (line.size() + 1 + word.size() > 72) {
                bytes += line + '\n';
                line = word;
            } else {
                line += ' ' + word;
            }
        }
        bytes += line + (p % 3 ? "\n\n" : "\n");
    }
    QVERIFY(bytes.size() > 4 * FileLayout::exactLimit);
    const int width = LineFlow::wrapWidth(bytes.constData(), bytes.size());
    QVERIFY2(width > 60 && width <= 72, qPrintable(QString::number(width)));
    QByteArray whole = bytes;
    LineFlow flow(width, 1 << 30);
    LineFlow::Decision decisions[2];
    for (int i = 0; i < whole.size(); ++i) {
        const int count = flow.take(whole.at(i), decisions);
        for (int d = 0; d < count; ++d) {
            if (!decisions[d].kept)
                whole[i - decisions[d].back] = ' ';
        }
    }
    Viewer viewer;
    const QString shown = shownFile(dir.filePath("long.txt"), bytes, &viewer);
    QCOMPARE(shown, QString::fromLatin1(whole));
    QVERIFY(viewer.layout()->feed()->index().count() > 10);
    QVERIFY(!shown.contains("word\nword"));
}

void tst_VornMessageFlow::notWrappedByHand_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("numbered lines") << numberedBytes(3000);
    QTest::newRow("one line a paragraph") << paragraphs(300);
    QTest::newRow("markup") << QByteArray("<p>Some <b>markup</b>\n") + numberedBytes(20);
}

// Lines all of one length, paragraphs of a line each, and markup show as they are.
void tst_VornMessageFlow::notWrappedByHand()
{
    QFETCH(QByteArray, bytes);
    Viewer viewer;
    const QString path = dir.filePath("plain.txt");
    QVERIFY(writeFile(path, bytes));
    viewer.window.start({"vornmessage", "-f", path});
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    if (!viewer.layout()) {
        QVERIFY(bytes.startsWith("<p>"));
        QVERIFY(viewer.view->toPlainText().startsWith("Some markup line 0000001 of a long file"));
        return;
    }
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());
    QCOMPARE(viewer.shown(), QString::fromLatin1(bytes));
}

QTEST_MAIN(tst_VornMessageFlow)
#include "tst_vornmessage_flow.moc"
