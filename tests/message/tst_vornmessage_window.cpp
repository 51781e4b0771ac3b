// The real viewer in a real window: started with a long file, tapped as a finger
// would. The same window is first built in this process on the same screen; what
// it shows after each tap is what the program must show after the same tap.
#include "bigtext.h"
#include "mytextedit.h"
#include "programrun.h"
#include "screenimage.h"
#include "vornmessage.h"
#include "xscreen.h"

#include <QtTest>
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

private:
    // Taps the window built here through the same steps and keeps each picture.
    bool expectedPictures(QList<Step> *steps, QList<QImage> *pictures);

    XScreen *screen;
    QTemporaryDir dir;
    QString path;
};

void tst_VornMessageWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(TEST_OUTPUT_DIR));
    path = dir.filePath("long.txt");
    QVERIFY(BigText::writeLines(path, 400));
}

bool tst_VornMessageWindow::expectedPictures(QList<Step> *steps, QList<QImage> *pictures)
{
    VornMessage window;
    window.start({"vornmessage", "-f", path});
    MyTextEdit *view = window.findChild<MyTextEdit *>("textEdit");
    QScrollBar *bar = view->verticalScrollBar();
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(QPoint(0, 0), screen->size()));
        // The full-screen window less the layout's margins, and a thirtieth of that.
        QCOMPARE(view->height(), screen->size().height() - 22);
        QCOMPARE(view->font().pixelSize(), view->height() / 30);
    }();
    if (QTest::currentTestFailed())
        return false;

    const int move = bar->pageStep() - 2 * bar->singleStep();
    const int width = screen->size().width();
    const int middleY = screen->size().height() / 2;
    const int startSize = view->font().pixelSize();
    pictures->append(ScreenImage::settled());

    const QList<Step> taps = {{"page down", {width * 5 / 6, middleY}}, {"page up", {width / 6, middleY}},
                              {"show the bar", {width / 2, middleY}}};
    const int expectedValue[] = {move, 0, 0};
    for (int i = 0; i < taps.size(); ++i) {
        steps->append(taps.at(i));
        [&] {
            QVERIFY(screen->tap(taps.at(i).tap));
            QTRY_COMPARE(bar->value(), expectedValue[i]);
        }();
        if (QTest::currentTestFailed())
            return false;
        pictures->append(ScreenImage::settled());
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
    pictures->append(ScreenImage::settled());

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
    QTest::qWait(200);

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

XSCREEN_TEST_MAIN(tst_VornMessageWindow)
#include "tst_vornmessage_window.moc"
