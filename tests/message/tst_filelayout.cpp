// The viewer's layout of a file of any size, in the window as main() shows it: a
// file small enough shows screen for screen what the whole document would, zoom
// keeps the line at the top, and a large file pages through the whole text.
#include "filefeed.h"
#include "rowpaging.h"
#include "viewertest.h"

#include <QtTest>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace ViewerTest;

class tst_FileLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sameScreensAsWholeDocument_data();
    void sameScreensAsWholeDocument();
    void largeFile();
    void zoomKeepsTopLine();
    void narrowShortText();

private:
    QTemporaryDir dir;
};

void tst_FileLayout::initTestCase()
{
    QVERIFY(dir.isValid());
}

void tst_FileLayout::sameScreensAsWholeDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("numbered lines") << numberedBytes(2000);
    QTest::newRow("wrapped paragraphs") << paragraphs(600);
    QTest::newRow("CR LF line ends") << paragraphs(600, "\r\n");
}

// A file is laid out only near the screen; one small enough is still, screen for
// screen, what the whole document in the view shows, with the same bar. Zoom steps
// are taken at the top of the text, where the whole document keeps its place too.
void tst_FileLayout::sameScreensAsWholeDocument()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() <= FileLayout::exactLimit);
    const QString path = dir.filePath("screens.txt");
    QVERIFY(writeFile(path, bytes));

    Viewer whole;
    whole.view->setText(QString::fromLatin1(bytes).remove('\r'));
    Viewer windowed;
    windowed.window.readfile(path);
    QVERIFY(windowed.layout());
    QVERIFY(whole.show());
    QVERIFY(windowed.show());
    whole.window.adjustfontsize();
    windowed.window.adjustfontsize();

    const QByteArray steps = QByteArray("rrrrrrlllllll") + "m+m" + "rrrrllll" + "m+m" + "rrlll"
            + "m-m" + "m-m" + "m-m" + "m-m" + QByteArray(40, 'r') + "lll" + "m" + "rrrll" + "m";
    QImage expected, got;
    for (int i = -1; i < steps.size(); ++i) {
        if (i >= 0) {
            whole.act(steps.at(i));
            windowed.act(steps.at(i));
        }
        const QString step = QString("step %1 (%2)").arg(i).arg(i >= 0 ? steps.at(i) : ' ');
        // Both lay out the rest of the text in the background.
        bool same = false;
        for (int wait = 0; wait < 100 && !same; ++wait) {
            QVERIFY2(settled(&whole.window, &expected), qPrintable(step));
            QVERIFY2(settled(&windowed.window, &got), qPrintable(step));
            same = got == expected && windowed.bar()->value() == whole.bar()->value()
                    && windowed.bar()->maximum() == whole.bar()->maximum();
        }
        if (!same) {
            QDir().mkpath(TEST_OUTPUT_DIR);
            expected.save(TEST_OUTPUT_DIR "/screens-whole.png");
            got.save(TEST_OUTPUT_DIR "/screens-windowed.png");
        }
        QVERIFY2(same, qPrintable(step));
        QVERIFY2(windowed.bar()->value() == whole.bar()->value()
                 && windowed.bar()->maximum() == whole.bar()->maximum(),
                 qPrintable(step + QString(": value %1 of %2, whole document %3 of %4")
                            .arg(windowed.bar()->value()).arg(windowed.bar()->maximum())
                            .arg(whole.bar()->value()).arg(whole.bar()->maximum())));
    }
    QCOMPARE(windowed.viewSize(), 10);
    QVERIFY(windowed.bar()->value() > 0);
    // Only the part near the screen was laid out.
    QVERIFY2(windowed.layout()->windowBlockCount() < whole.view->document()->blockCount() / 2,
             qPrintable(QString::number(windowed.layout()->windowBlockCount())));
}

// A file far longer than anything laid out: the bar's range is the whole text, its
// end shows the last line and its middle the middle lines.
void tst_FileLayout::largeFile()
{
    const int lines = 200000;
    const QString path = dir.filePath("large.txt");
    QVERIFY(writeFile(path, numberedBytes(lines)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());
    QScrollBar *bar = viewer.bar();
    QVERIFY(viewer.layout()->windowBlockCount() < 2000);
    QVERIFY2(bar->maximum() > lines * 25, qPrintable(QString::number(bar->maximum())));

    const int move = RowPaging::expected(viewer.view, 0, true);
    viewer.tap(500);
    QCOMPARE(bar->value(), move);
    QCOMPARE(viewer.layout()->paragraphAt(10), QString("line 0000001 of a long file"));

    bar->setValue(bar->maximum());
    QCOMPARE(bar->value(), bar->maximum());
    const qint64 bottom = bar->value() + viewer.view->viewport()->height() - 50;
    QCOMPARE(viewer.layout()->paragraphAt(bottom), QString("line 0200000 of a long file"));
    viewer.tap(500);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() / 2);
    const QString middle = viewer.layout()->paragraphAt(bar->value() + 10);
    QVERIFY2(middle.startsWith("line 0"), qPrintable(middle));
    const int number = middle.mid(5, 7).toInt();
    QVERIFY2(qAbs(number - lines / 2) < lines / 100, qPrintable(middle));

    // Paging from the middle moves by whole rows, back and forth.
    const int at = RowPaging::expected(viewer.view, bar->value(), true);
    viewer.tap(500);
    QCOMPARE(bar->value(), at);
    const int further = RowPaging::expected(viewer.view, at, true);
    viewer.tap(500);
    QCOMPARE(bar->value(), further);
    QVERIFY(further > at);
    viewer.tap(0);
    QCOMPARE(bar->value(), at);
    const QString back = viewer.layout()->paragraphAt(at + 1);
    viewer.tap(0);
    viewer.tap(500);
    QCOMPARE(bar->value(), at);
    QCOMPARE(viewer.layout()->paragraphAt(at + 1), back);
}

// Deep in a text, a zoom step keeps the line at the top of the screen there.
void tst_FileLayout::zoomKeepsTopLine()
{
    const QString path = dir.filePath("zoom.txt");
    QVERIFY(writeFile(path, paragraphs(20000)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QScrollBar *bar = viewer.bar();
    bar->setValue(bar->maximum() / 3);
    for (int i = 0; i < 5; ++i)
        viewer.act('r');
    const QString top = viewer.layout()->paragraphAt(bar->value() + 1);
    QVERIFY(!top.isEmpty());
    viewer.act('m');
    for (char step : QByteArray("++-----+")) {
        viewer.act(step);
        QCOMPARE(viewer.layout()->paragraphAt(bar->value() + 1), top);
    }
}

// Narrow letters: the rows a text needs are estimated higher than they turn out.
// A text that fits gets no bar, not even for a moment, and the view comes to rest
// instead of laying out with and without the bar in turn.
void tst_FileLayout::narrowShortText()
{
    const QString path = dir.filePath("narrow.txt");
    QVERIFY(writeFile(path, QByteArray(60, 'i').append('\n').repeated(20)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QSignalSpy resized(viewer.layout(), SIGNAL(documentSizeChanged(QSizeF)));
    QTest::qWait(500);
    QCOMPARE(resized.count(), 0);
    QVERIFY(!viewer.bar()->isVisible());
    QCOMPARE(viewer.bar()->maximum(), 0);
}

QTEST_MAIN(tst_FileLayout)
#include "tst_filelayout.moc"
