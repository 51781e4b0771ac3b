// The viewer on every panel size (CTest runs this once per size): the text starts
// at a thirtieth of the view's height, and the bar's three buttons lie inside the
// screen with their texts whole. The window built here on the same screen shows
// what the real program must show: its first page, the page after it, which the
// very first tap on the right third must turn to, and the bar.
#include "programrun.h"
#include "screenimage.h"
#include "vornmessage.h"
#include "xscreen.h"

#include <QtTest>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

QRect onScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class tst_VornMessageSizes : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMessageSizes(XScreen *screen) : screen(screen) {}

private slots:
    void textAndBar_data();
    void textAndBar();

private:
    void verifyInside(const QWidget *widget);
    XScreen *screen;
};

void tst_VornMessageSizes::verifyInside(const QWidget *widget)
{
    const QRect area = onScreen(widget);
    QVERIFY2(widget->isVisible() && !area.isEmpty() && QRect(QPoint(0, 0), screen->size()).contains(area),
             qPrintable(widget->objectName()));
}

void tst_VornMessageSizes::textAndBar_data()
{
    QTest::addColumn<QString>("path");
    // The device's own guide: short, so that the scroll bar comes while the first
    // layout is under way.
    QTest::newRow("reading.txt") << QString(SOURCE_ROOT "/device/reading.txt");
    QTest::newRow("sixty lines") << QString();
}

void tst_VornMessageSizes::textAndBar()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (path.isEmpty()) {
        path = dir.filePath("text.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 60; ++i)
            file.write(QString("Line %1, long enough to be wrapped on a narrow panel and on a wide one alike.\n")
                               .arg(i).toLatin1());
    }

    // Off the buttons, where the run's last tap left it: a button under the
    // pointer looks otherwise.
    bool moved = false;
    screen->client("xdotool", {"mousemove", QString::number(screen->size().width() / 2),
                               QString::number(screen->size().height() / 2)}, &moved);
    QVERIFY(moved);

    QImage plain, turned, withBar;
    QPoint middle, right, left, close;
    {
        VornMessage window;
        window.start({"vornmessage", "-f", path});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), QRect(QPoint(0, 0), screen->size()));
        QTextEdit *view = window.findChild<QTextEdit *>("textEdit");
        verifyInside(view);
        const int startSize = view->height() / 30;
        QCOMPARE(view->font().pixelSize(), startSize);
        plain = ScreenImage::shown(&window);
        const QRect area = onScreen(view);
        middle = area.center();
        right = QPoint(area.left() + area.width() * 5 / 6, area.top() + area.height() / 3);
        left = QPoint(area.left() + area.width() / 6, right.y());

        QScrollBar *scroll = view->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        QMetaObject::invokeMethod(&window, "pageDown");
        QVERIFY(scroll->value() > 0);
        turned = ScreenImage::shown(&window);
        QVERIFY(turned != plain);
        QMetaObject::invokeMethod(&window, "pageUp");
        QCOMPARE(scroll->value(), 0);

        QMetaObject::invokeMethod(&window, "togglemenu");
        QFrame *bar = window.findChild<QFrame *>("frame");
        QTRY_VERIFY(bar->isVisible() && onScreen(view).bottom() < onScreen(bar).top());
        verifyInside(bar);
        for (const char *name : {"pushButtonZoomOut", "pushButtonClose", "pushButtonZoomIn"}) {
            const QPushButton *button = window.findChild<QPushButton *>(name);
            verifyInside(button);
            QVERIFY2(onScreen(bar).contains(onScreen(button)), name);
            QVERIFY2(button->sizeHint().width() <= button->width() && button->sizeHint().height() <= button->height(),
                     name);
            QCOMPARE(button->font().pixelSize(), startSize);
        }
        close = onScreen(window.findChild<QPushButton *>("pushButtonClose")).center();
        withBar = ScreenImage::shown(&window);
        QVERIFY(withBar != plain);
    }

    ProgramRun run(VORNMESSAGE_PATH, {"-f", path}, screen->environment());
    QVERIFY(run.start());
    QVERIFY(screen->waitForWindow(run.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == plain, 10000);
    // The first tap of all turns the page.
    QVERIFY(screen->tap(right));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == turned, 10000);
    QVERIFY(screen->tap(left));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == plain, 10000);
    QVERIFY(screen->tap(middle));
    QTRY_VERIFY_WITH_TIMEOUT(ScreenImage::grab() == withBar, 10000);
    const QSize size = screen->size();
    ScreenImage::save(QString("%1/viewer-bar-%2x%3.png").arg(TEST_OUTPUT_DIR).arg(size.width()).arg(size.height()));
    QVERIFY(screen->tap(close));
    QVERIFY(run.finish(10000));
    QVERIFY(run.exitedNormally());
    QCOMPARE(run.exitCode(), 0);
}

XSCREEN_TEST_MAIN(tst_VornMessageSizes)
#include "tst_vornmessage_sizes.moc"
