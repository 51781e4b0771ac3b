// How every program shows its window: what the program measures right after the
// show must already be the screen's size, whether or not the window system has
// acted on the full-screen state yet.
#include "programwindow.h"

#include <QtTest>
#include <QMainWindow>
#include <QScreen>

class tst_ProgramWindow : public QObject
{
    Q_OBJECT

private slots:
    void show_data();
    void show();
};

void tst_ProgramWindow::show_data()
{
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("on the screen") << true;
    // As the tests build their models: no window system acts on it at all.
    QTest::newRow("not on the screen") << false;
}

void tst_ProgramWindow::show()
{
    QFETCH(bool, onScreen);
    QMainWindow window;
    auto *content = new QWidget;
    window.setCentralWidget(content);
    window.setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
    ProgramWindow::show(&window);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), screen);
    QCOMPARE(content->size(), screen.size());
    QVERIFY(window.windowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(tst_ProgramWindow)
#include "tst_programwindow.moc"
