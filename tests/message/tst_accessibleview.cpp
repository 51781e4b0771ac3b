// What assistive technology reads of the viewer's text view, asked in process as
// the accessibility bridge asks: a file of any size answers with the lines on the
// screen and their neighbours, the caret at the screen's first row.
#include "filefeed.h"
#include "viewertest.h"

#include <QtTest>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace ViewerTest;

class tst_AccessibleView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void largeFile_data();
    void largeFile();
    void words();

private:
    QTemporaryDir dir;
};

void tst_AccessibleView::initTestCase()
{
    QVERIFY(dir.isValid());
}

void tst_AccessibleView::largeFile_data()
{
    QTest::addColumn<double>("where");
    QTest::newRow("top") << 0.0;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("end") << 1.0;
}

void tst_AccessibleView::largeFile()
{
    QFETCH(double, where);
    const int lines = 200000;
    const QString path = dir.filePath("large.txt");
    QVERIFY(writeFile(path, numberedBytes(lines)));
    Viewer viewer;
    viewer.window.readfile(path);
    QVERIFY(viewer.show());
    viewer.window.adjustfontsize();
    QTRY_VERIFY(viewer.layout()->feed()->isFinished());
    QScrollBar *bar = viewer.bar();
    bar->setValue(int(bar->maximum() * where));

    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(viewer.view);
    QVERIFY(view);
    QAccessibleTextInterface *text = view->textInterface();
    QVERIFY(text);
    const int count = text->characterCount();
    QVERIFY2(count > 0 && count < lines * 27 / 10, qPrintable(QString::number(count)));
    const QString all = text->text(0, count);
    QCOMPARE(all.size(), count);

    // The caret is where the screen's first row starts, and that row is on top.
    const int caret = text->cursorPosition();
    int start = -1;
    int end = -1;
    const QString row = text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(start, caret);
    // At the top, above the first row, lies the document's margin.
    QCOMPARE(row.trimmed(), viewer.layout()->paragraphAt(bar->value() + (bar->value() == 0 ? 10 : 1)));
    const QRect onScreen = text->characterRect(caret);
    const QPoint viewTop = viewer.view->viewport()->mapToGlobal(QPoint(0, 0));
    QVERIFY2(qAbs(onScreen.top() - viewTop.y()) < onScreen.height(), qPrintable(QString::number(onScreen.top())));
    QCOMPARE(text->offsetAtPoint(onScreen.center()), caret);

    // The lines on the screen and a screen of neighbours on either side.
    const QString bottom = viewer.layout()->paragraphAt(bar->value() + viewer.view->viewport()->height() - 5);
    QVERIFY(all.contains(row.trimmed() + "\n"));
    QVERIFY(all.contains(bottom));
    if (where == 1.0)
        QVERIFY(all.endsWith("line 0200000 of a long file\n"));
    if (where == 0.0)
        QVERIFY(all.startsWith("line 0000001 of a long file\n"));
    int before = 0;
    int after = 0;
    text->textBeforeOffset(caret, QAccessible::LineBoundary, &before, &after);
    QCOMPARE(before >= 0, where > 0);
    const QString next = text->textAfterOffset(caret, QAccessible::LineBoundary, &before, &after);
    QCOMPARE(before, end);
    QVERIFY(next.startsWith("line "));
}

// A text held whole is read whole.
void tst_AccessibleView::words()
{
    Viewer viewer;
    viewer.window.showArguments({"vornmessage", "Battery", "low"});
    QVERIFY(viewer.show());
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(viewer.view)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 12);
    QCOMPARE(text->text(0, 12), QString("Battery low "));
    QCOMPARE(text->cursorPosition(), 0);
}

QTEST_MAIN(tst_AccessibleView)
#include "tst_accessibleview.moc"
