// The viewer's window tapped by a finger, in process: the three zones of the text
// view and the buttons of the bar give by touch what they give by the mouse.
#include "rowpaging.h"
#include "touchtap.h"
#include "vornmessage.h"

#include <QtTest>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

class tst_VornMessageTouch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void zones_data();
    void zones();
    void bar_data();
    void bar();
    void close_data();
    void close();

private:
    // As main() shows it, with a text of many pages, at a size that fits the screen.
    bool createViewer();
    bool tapView(TouchTap::Input input, double x);
    bool tapBar(TouchTap::Input input, const char *button);
    QTextEdit *view() const { return m_viewer->findChild<QTextEdit *>("textEdit"); }
    QFrame *frame() const { return m_viewer->findChild<QFrame *>("frame"); }

    VornMessage *m_viewer = nullptr;
};

void tst_VornMessageTouch::cleanup()
{
    delete m_viewer;
    m_viewer = nullptr;
}

bool tst_VornMessageTouch::createViewer()
{
    delete m_viewer;
    m_viewer = new VornMessage;
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += QString("line %1\n").arg(i);
    m_viewer->puttext(text);
    if (!TouchTap::showOnScreen(m_viewer))
        return false;
    m_viewer->adjustfontsize();
    return QTest::qWaitFor([this] { return view()->verticalScrollBar()->maximum() > 0; });
}

// Across the view, as a fraction of its width; the zones do not look at the height.
bool tst_VornMessageTouch::tapView(TouchTap::Input input, double x)
{
    QWidget *viewport = view()->viewport();
    return TouchTap::tap(input, viewport, QPoint(int(x * viewport->width()), viewport->height() / 3));
}

bool tst_VornMessageTouch::tapBar(TouchTap::Input input, const char *button)
{
    QPushButton *target = m_viewer->findChild<QPushButton *>(button);
    return target && target->isVisible() && TouchTap::tap(input, target);
}

// Taps across the view from the middle of the text: where the text is then and
// whether the bar shows.
void tst_VornMessageTouch::zones_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<QList<double>>("taps");
    QTest::addColumn<int>("scroll"); // -1 up, 0 unchanged, 1 down
    QTest::addColumn<bool>("barShown");

    auto zones = [](QList<double> taps, int scroll, bool barShown) {
        return [=](QTestData &row) { row << taps << scroll << barShown; };
    };
    TouchTap::addRows("left third pages up", zones({0.1}, -1, false));
    TouchTap::addRows("right third pages down", zones({0.9}, 1, false));
    TouchTap::addRows("two pages down", zones({0.9, 0.9}, 2, false));
    TouchTap::addRows("middle shows the bar", zones({0.5}, 0, true));
    TouchTap::addRows("middle again hides it", zones({0.5, 0.5}, 0, false));
}

void tst_VornMessageTouch::zones()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(QList<double>, taps);
    QFETCH(int, scroll);
    QFETCH(bool, barShown);

    QVERIFY(createViewer());
    QScrollBar *bar = view()->verticalScrollBar();
    const int middle = bar->maximum() / 2;
    bar->setValue(middle);
    int expected = middle;
    for (int i = 0; i < qAbs(scroll); ++i)
        expected = RowPaging::expected(view(), expected, scroll > 0);
    for (double x : taps)
        QVERIFY(tapView(input, x));
    QCOMPARE(bar->value(), expected);
    QCOMPARE(frame()->isVisible(), barShown);
}

// The bar's buttons, shown by a tap on the middle: the text size they leave, from 30.
void tst_VornMessageTouch::bar_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("change");

    auto bar = [](QStringList buttons, int change) {
        return [=](QTestData &row) { row << buttons << change; };
    };
    TouchTap::addRows("zoom in", bar({"pushButtonZoomIn"}, 10));
    TouchTap::addRows("zoom out", bar({"pushButtonZoomOut"}, -10));
    TouchTap::addRows("zoom in twice", bar({"pushButtonZoomIn", "pushButtonZoomIn"}, 20));
}

void tst_VornMessageTouch::bar()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(QStringList, buttons);
    QFETCH(int, change);

    QVERIFY(createViewer());
    QFont font = view()->font();
    font.setPixelSize(30);
    view()->setFont(font);
    QVERIFY(tapView(input, 0.5));
    for (const QString &button : buttons)
        QVERIFY2(tapBar(input, qPrintable(button)), qPrintable(button));
    QCOMPARE(view()->font().pixelSize(), 30 + change);
    QVERIFY(frame()->isVisible());
}

void tst_VornMessageTouch::close_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    TouchTap::addRows("ends the event loop", [](QTestData &) {});
}

void tst_VornMessageTouch::close()
{
    QFETCH(TouchTap::Input, input);

    QVERIFY(createViewer());
    QVERIFY(tapView(input, 0.5));
    QVERIFY(TouchTap::endsEventLoop([&] { tapBar(input, "pushButtonClose"); }));
}

QTEST_MAIN(tst_VornMessageTouch)
#include "tst_vornmessage_touch.moc"
