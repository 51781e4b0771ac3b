// Page turns as assistive technology sees the screen: every page starts with a
// whole row, no row seen only in part is passed over, both ways, at any size; and
// the bar tells how far into the text the page is.
#include "viewertest.h"

#include <QtTest>
#include <QAccessible>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace ViewerTest;

class tst_VornMessagePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sixPages_data();
    void sixPages();
    void position_data();
    void position();
    void zoomKeepsTopRow_data();
    void zoomKeepsTopRow();

private:
    bool show(Viewer *viewer, bool file);
    QTemporaryDir dir;
};

void tst_VornMessagePages::initTestCase()
{
    QVERIFY(dir.isValid());
}

bool tst_VornMessagePages::show(Viewer *viewer, bool file)
{
    if (file) {
        const QString path = dir.filePath("pages.txt");
        if (!writeFile(path, paragraphs(400)))
            return false;
        viewer->window.readfile(path);
    } else {
        viewer->window.puttext(QString::fromLatin1(paragraphs(400)));
    }
    if (!viewer->show())
        return false;
    viewer->window.adjustfontsize();
    return true;
}

void tst_VornMessagePages::sixPages_data()
{
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("zoom"); // steps of the bar's buttons
    QTest::newRow("text") << false << 0;
    QTest::newRow("text, zoomed in") << false << 3;
    QTest::newRow("file") << true << 0;
    QTest::newRow("file, zoomed out") << true << -1;
    QTest::newRow("file, zoomed in") << true << 4;
}

void tst_VornMessagePages::sixPages()
{
    QFETCH(bool, file);
    QFETCH(int, zoom);
    Viewer viewer;
    QVERIFY(show(&viewer, file));
    viewer.act('m');
    for (int i = 0; i < qAbs(zoom); ++i)
        viewer.act(zoom > 0 ? '+' : '-');
    viewer.act('m');
    QScrollBar *bar = viewer.bar();
    QTRY_VERIFY(bar->maximum() > 8 * bar->pageStep());
    bar->setValue(bar->maximum() / 3);

    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(viewer.view);
    QVERIFY(view && view->textInterface());
    QAccessibleTextInterface *text = view->textInterface();
    QWidget *viewport = viewer.view->viewport();
    const int top = viewport->mapToGlobal(QPoint(0, 0)).y();
    const int height = viewport->height();
    for (char step : QByteArray("rrrrrrllllll")) {
        const int before = bar->value();
        // The row at the bottom, whole or cut, and the row at the top.
        const QRect bottomRow = text->characterRect(text->offsetAtPoint(viewport->mapToGlobal(QPoint(5, height - 1))));
        QVERIFY(bottomRow.isValid());
        viewer.act(step);
        QVERIFY(bar->value() != before);
        if (step == 'r')
            QVERIFY2(bar->value() <= before + bottomRow.top() - top,
                     qPrintable(QString("%1 %2 %3").arg(before).arg(bar->value()).arg(bottomRow.top() - top)));
        else
            QVERIFY(bar->value() + height >= before);
        const QRect first = text->characterRect(text->cursorPosition());
        QVERIFY2(first.top() >= top && first.top() - top < first.height(),
                 qPrintable(QString("row at %1, view from %2").arg(first.top()).arg(top)));
    }
}

void tst_VornMessagePages::position_data()
{
    QTest::addColumn<bool>("file");
    QTest::newRow("text") << false;
    QTest::newRow("file") << true;
}

// "0 %" at the start, "100 %" at the end, a share in between, read aloud too.
void tst_VornMessagePages::position()
{
    QFETCH(bool, file);
    Viewer viewer;
    QVERIFY(show(&viewer, file));
    QLabel *label = viewer.window.findChild<QLabel *>("labelPosition");
    QVERIFY(label);
    viewer.act('m');
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->text(), QString("0 %"));
    QScrollBar *bar = viewer.bar();
    QTRY_VERIFY(bar->maximum() > 0);
    // A file laid out in parts learns its true height as it goes: about there.
    bar->setValue(int(qint64(bar->maximum()) * 47 / 100) + 2);
    const int percent = label->text().section(' ', 0, 0).toInt();
    QVERIFY2(file ? qAbs(percent - 47) <= 2 : percent == 47, qPrintable(label->text()));
    QVERIFY(label->text().endsWith(" %"));
    bar->setValue(bar->maximum());
    QCOMPARE(label->text(), QString("100 %"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString("100 %"));
}

void tst_VornMessagePages::zoomKeepsTopRow_data()
{
    position_data();
}

// The text that starts the page before a zoom starts its first row after it, both
// ways.
void tst_VornMessagePages::zoomKeepsTopRow()
{
    QFETCH(bool, file);
    Viewer viewer;
    QVERIFY(show(&viewer, file));
    viewer.act('m');
    QScrollBar *bar = viewer.bar();
    QTRY_VERIFY(bar->maximum() > 8 * bar->pageStep());
    bar->setValue(bar->maximum() / 3);
    viewer.act('r');

    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(viewer.view);
    QVERIFY(view && view->textInterface());
    QAccessibleTextInterface *text = view->textInterface();
    const int top = viewer.view->viewport()->mapToGlobal(QPoint(0, 0)).y();
    for (char step : QByteArray("+--")) {
        const int before = text->cursorPosition();
        const QString start = text->text(before, before + 40);
        QCOMPARE(start.size(), 40);
        viewer.act(step);
        // Where that text lies now: in the first row, whole.
        const auto inFirstRow = [&] {
            const int now = text->cursorPosition();
            const int at = text->text(now, now + 400).indexOf(start);
            if (at < 0)
                return false;
            const QRect rect = text->characterRect(now + at);
            return rect.top() >= top && rect.top() - top < rect.height();
        };
        QTRY_VERIFY2(inFirstRow(), qPrintable(QString("zoom %1 from \"%2\"").arg(step).arg(start)));
    }
}

QTEST_MAIN(tst_VornMessagePages)
#include "tst_vornmessage_pages.moc"
