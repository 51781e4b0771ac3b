// The real viewer in a real window: started with a long file, tapped as a finger
// would. The same window is first built in this process on the same screen; what
// it shows after each tap is what the program must show after the same tap. Files
// in UTF-8 and in Latin-1 show what the same text given as words shows.
#include "bigtext.h"
#include "mytextedit.h"
#include "programrun.h"
#include "rowpaging.h"
#include "screenimage.h"
#include "viewerbar.h"
#include "vornmessage.h"
#include "xscreen.h"

#include <QtTest>
#include <QFrame>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

struct Step {
    QString name;
    QPoint tap;
};

} // namespace

class tst_VornMessageWindow : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMessageWindow(XScreen *screen) : screen(screen) {}

private slots:
    void initTestCase();
    void tapsPageToggleZoomAndClose();
    void quickTapsAreTwoTaps();
    void encodedFile_data();
    void encodedFile();

private:
    // Ends the program by its bar's "close"; the bar must be hidden.
    bool closeProgram(ProgramRun *run);

    // Taps the window built here through the same steps and keeps each picture.
    bool expectedPictures(QList<Step> *steps, QList<QImage> *pictures);

    XScreen *screen;
    QTemporaryDir dir;
    QString path;
    ViewerBar buttonBar;
};

void tst_VornMessageWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    path = dir.filePath("long.txt");
    QVERIFY(BigText::writeLines(path, 400));
    QVERIFY(buttonBar.measure());
}

bool tst_VornMessageWindow::closeProgram(ProgramRun *run)
{
    const QSize size = screen->size();
    if (!screen->tap(size.width() / 2, size.height() / 2))
        return false;
    return buttonBar.waitUntilShown() && screen->tap(buttonBar.closeButton) && run->finish(10000) && run->exitedNormally() && run->exitCode() == 0;
}

bool tst_VornMessageWindow::expectedPictures(QList<Step> *steps, QList<QImage> *pictures)
{
    VornMessage window;
    window.start({"vornmessage", "-f", path});
    MyTextEdit *view = window.findChild<MyTextEdit *>("textEdit");
    QScrollBar *bar = view->verticalScrollBar();
    const QFrame *buttons = window.findChild<QFrame *>("frame");
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(QPoint(0, 0), screen->size()));
        // The full-screen window less the layout's margins, and a thirtieth of that.
        QCOMPARE(view->height(), screen->size().height() - 22);
        QCOMPARE(view->font().pixelSize(), view->height() / 30);
    }();
    if (QTest::currentTestFailed())
        return false;

    const int move = RowPaging::expected(view, 0, true);
    const int width = screen->size().width();
    const int middleY = screen->size().height() / 2;
    const int startSize = view->font().pixelSize();
    pictures->append(ScreenImage::shown(&window));

    const QList<Step> taps = {{"page down", {width * 5 / 6, middleY}}, {"page up", {width / 6, middleY}},
                              {"show the bar", {width / 2, middleY}}};
    const int expectedValue[] = {move, 0, 0};
    for (int i = 0; i < taps.size(); ++i) {
        steps->append(taps.at(i));
        [&] {
            QVERIFY(screen->tap(taps.at(i).tap));
            QTRY_COMPARE(bar->value(), expectedValue[i]);
            // The last tap shows the bar, the ones before leave it hidden.
            QTRY_COMPARE(buttons->isVisible(), i == taps.size() - 1);
        }();
        if (QTest::currentTestFailed())
            return false;
        pictures->append(ScreenImage::shown(&window));
    }

    QPushButton *zoomIn = window.findChild<QPushButton *>("pushButtonZoomIn");
    [&] { QTRY_VERIFY(zoomIn->isVisible()); }();
    if (QTest::currentTestFailed())
        return false;
    steps->append({"zoom in", zoomIn->mapToGlobal(zoomIn->rect().center())});
    [&] {
        QVERIFY(screen->tap(steps->last().tap));
        QTRY_COMPARE(view->font().pixelSize(), startSize + 10);
    }();
    if (QTest::currentTestFailed())
        return false;
    pictures->append(ScreenImage::shown(&window));

    QPushButton *close = window.findChild<QPushButton *>("pushButtonClose");
    steps->append({"close", close->mapToGlobal(close->rect().center())});
    return true;
}

void tst_VornMessageWindow::tapsPageToggleZoomAndClose()
{
    QList<Step> steps;
    QList<QImage> expected;
    QVERIFY(expectedPictures(&steps, &expected));
    QCOMPARE(expected.size(), 5);
    QVERIFY(expected.at(1) != expected.at(0));
    QCOMPARE(expected.at(2), expected.at(0));
    QVERIFY(expected.at(4) != expected.at(3));
    // The program's window, not this one, is measured next.
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(QCoreApplication::applicationPid()), 0, 10000);

    ProgramRun run(VORNMESSAGE_PATH, {"-f", path}, screen->environment());
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == expected.at(0), 10000);
    QVERIFY(ScreenImage::save(TEST_OUTPUT_DIR "/vornmessage-text-page.png"));

    for (int i = 0; i < 4; ++i) {
        QVERIFY(screen->tap(steps.at(i).tap));
        QTRY_VERIFY2_WITH_TIMEOUT(ScreenImage::grab() == expected.at(i + 1), qPrintable(steps.at(i).name), 10000);
        if (steps.at(i).name == "show the bar")
            QVERIFY(ScreenImage::save(TEST_OUTPUT_DIR "/vornmessage-bar-shown.png"));
    }
    QVERIFY(ScreenImage::save(TEST_OUTPUT_DIR "/vornmessage-zoomed-in.png"));

    QVERIFY(screen->tap(steps.at(4).tap));
    QVERIFY(run.finish(10000));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.standardOutput(), QByteArray());
}

// Two taps 100 ms apart, which the toolkit takes for a double click, turn two
// pages, as two taps far apart do, and select nothing.
void tst_VornMessageWindow::quickTapsAreTwoTaps()
{
    QImage first;
    QImage expected;
    {
        VornMessage window;
        window.start({"vornmessage", "-f", path});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar *bar = window.findChild<MyTextEdit *>("textEdit")->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        first = ScreenImage::shown(&window);
        const QTextEdit *view = window.findChild<MyTextEdit *>("textEdit");
        const int twice = RowPaging::expected(view, RowPaging::expected(view, 0, true), true);
        QMetaObject::invokeMethod(&window, "pageDown");
        QMetaObject::invokeMethod(&window, "pageDown");
        QCOMPARE(bar->value(), twice);
        expected = ScreenImage::shown(&window);
    }
    // The program's window, not this one, is measured next.
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(QCoreApplication::applicationPid()), 0, 10000);

    ProgramRun run(VORNMESSAGE_PATH, {"-f", path}, screen->environment());
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == first, 10000);
    const QString x = QString::number(screen->size().width() * 5 / 6);
    const QString y = QString::number(screen->size().height() / 2);
    bool ok = false;
    screen->client("xdotool", {"mousemove", x, y, "click", "1", "sleep", "0.1", "click", "1"}, &ok);
    QVERIFY(ok);
    QTRY_VERIFY2_WITH_TIMEOUT(ScreenImage::grab() == expected, "two pages down", 10000);
    QVERIFY(closeProgram(&run));
}

void tst_VornMessageWindow::encodedFile_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");

    const QString quotation = QString::fromUtf8("„Über allen Gipfeln ist Ruh“, schrieb Goethe.\n"
                                                "Größe, Straße, Übermaß: ä ö ü Ä Ö Ü ß é è ê ç ñ.\n");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << quotation + QString::fromUtf8("Preis: 12 € – «Café»\n");
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("BOM") << quotation;
    QTest::newRow("Latin-1") << QByteArray("Latin-1") << QString(quotation).replace(QString::fromUtf8("„"), "\"")
            .replace(QString::fromUtf8("“"), "\"") + QString::fromUtf8("Preis: 12 DM - «Café»\n");
}

// A file shows, pixel for pixel, what the same text given as words to the window
// shows.
void tst_VornMessageWindow::encodedFile()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);

    const QString file = dir.filePath("encoded.txt");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QByteArray bytes = encoding == "Latin-1" ? text.toLatin1()
            : (encoding == "BOM" ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    QVERIFY(encoding != "Latin-1" || QString::fromLatin1(bytes) == text);
    QCOMPARE(out.write(bytes), qint64(bytes.size()));
    out.close();

    QImage expected;
    {
        VornMessage window;
        window.start({"vornmessage"});
        window.puttext(text);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        expected = ScreenImage::shown(&window);
    }
    // The program's window, not this one, is measured next.
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(QCoreApplication::applicationPid()), 0, 10000);

    ProgramRun run(VORNMESSAGE_PATH, {"-f", file}, screen->environment());
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == expected, 10000);
    QVERIFY(ScreenImage::save(TEST_OUTPUT_DIR "/vornmessage-" + QString(encoding) + ".png"));
    QVERIFY(closeProgram(&run));
}

XSCREEN_TEST_MAIN(tst_VornMessageWindow)
#include "tst_vornmessage_window.moc"
