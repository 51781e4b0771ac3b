// The built chooser in a real full-screen window, tapped with xdotool: the record
// a script reads, the emergency exit and the developer screenshot.
#include "menulayout.h"
#include "programrun.h"
#include "screenimage.h"
#include "xscreen.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>

// Each test drives a separate program process with real taps and judges it by its output, its
// exit, its window count or the picture it writes. The places to tap are worked out first, from a
// MenuLayout built in this process with the same arguments, in a block that ends before the
// program starts. The window is then awaited by process id, and rows, entries and buttons are
// polled until they show, so a slow start does not lose a tap.
class tst_VornMenuWindow : public QObject
{
    Q_OBJECT

public:
    explicit tst_VornMenuWindow(XScreen *screen) : screen(screen) {}

private slots:
    void tapRecord_data();
    void tapRecord();
    void emergencyExit();
    void screenshot();

private:
    void saveScreen(const QString &name);
    XScreen *screen;
};

void tst_VornMenuWindow::saveScreen(const QString &name)
{
    ScreenImage::save(QString(TEST_OUTPUT_DIR) + "/" + name + ".png");
}

// Rows count from 0 over the entries and skip the options: in "tall information area" row 1 is B,
// the fourth argument. The record is held as bytes so that its encoding is compared too; an empty
// screenshot name means no picture.
void tst_VornMenuWindow::tapRecord_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("screenshot");

    QTest::newRow("typical menu") << QStringList{"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png",
                                                 "-infotext=Choose_an_action"}
                                  << 2 << QByteArray("Power_off") << "menu-typical";
    // The information area is sized from the full-screen height, which moves the rows.
    QTest::newRow("tall information area") << QStringList{"-infolines=10", "-infotext=Hi", "A", "B", "C"}
                                           << 1 << QByteArray("B") << "menu-infolines";
    QTest::newRow("space from the shell") << QStringList{"Start now"} << 0 << QByteArray("Start_now") << QString();
    // U+00E9 has to come out as the single byte 0xE9, so the record is Latin-1, not UTF-8; the
    // next row has a letter that Latin-1 lacks and expects a question mark.
    QTest::newRow("e-acute in UTF-8") << QStringList{"x", QString::fromUtf8("Caf\u00e9_cr\u00e8me")} << 1
                                      << QByteArray("Caf\xe9_cr\xe8me") << QString();
    QTest::newRow("outside Latin-1") << QStringList{QString::fromUtf8("\u0416ar")} << 0 << QByteArray("?ar") << QString();
    QTest::newRow("empty row") << QStringList{"", "Other"} << 0 << QByteArray() << QString();
    // The listing's order is the toolkit's; the record is whatever file name row 4 shows.
    QTest::newRow("resource listing") << QStringList{"-showresourcefiles=png"} << 4 << QByteArray("<label>")
                                      << "menu-icons";
}

void tst_VornMenuWindow::tapRecord()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, row);
    QFETCH(QByteArray, record);
    QFETCH(QString, screenshot);

    Target target;
    QString label;
    {
        MenuLayout layout(arguments);
        target = layout.row(row);
        label = layout.list()->item(row)->text();
    }
    // The expected bytes are known only now, from the layout's row. The suffix check keeps an
    // empty label from matching an empty output.
    if (record == "<label>") {
        QVERIFY(label.endsWith(".png"));
        record = label.toLatin1();
    }

    ProgramRun menu(VORNMENU_PATH, arguments, screen->environment());
    QVERIFY(menu.start());
    QVERIFY(screen->waitForWindow(menu.pid()));
    QTRY_VERIFY_WITH_TIMEOUT(target.shown(), 10000);
    // The picture has to come before the tap, which ends the program.
    if (!screenshot.isEmpty())
        saveScreen(screenshot);
    QVERIFY(screen->tap(target.centre()));
    QVERIFY(menu.finish(10000));
    QCOMPARE(menu.standardOutput(), record);
    QVERIFY(menu.exitedNormally());
    QCOMPARE(menu.exitCode(), 0);
}

void tst_VornMenuWindow::emergencyExit()
{
    QPoint title;
    Target exitEntry;
    QMap<QString, Target> buttons;
    {
        MenuLayout layout({"Row"});
        title = layout.optionsTitle();
        exitEntry = layout.option("&Emergency Exit");
        buttons = layout.boxButtons();
    }
    QVERIFY(!exitEntry.isNull());
    // QMap sorts its keys, so the order of the buttons in the box does not matter. A key missing
    // here would make buttons["No"] or buttons["Yes"] below add an empty Target.
    QCOMPARE(buttons.keys(), (QStringList{"No", "Yes"}));

    ProgramRun menu(VORNMENU_PATH, {"Row"}, screen->environment());
    QVERIFY(menu.start());
    QVERIFY(screen->waitForWindow(menu.pid()));

    // Two windows are counted both with the menu open and with the box open, so the second count
    // alone cannot tell them apart. The wait for every button to show is what tells that the box
    // is there.
    auto openBox = [&] {
        QVERIFY(screen->tap(title));
        QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(menu.pid()), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(exitEntry.shown(), 10000);
        QVERIFY(screen->tap(exitEntry.centre()));
        QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(menu.pid()), 2, 10000);
        for (const Target &button : buttons)
            QTRY_VERIFY_WITH_TIMEOUT(button.shown(), 10000);
    };

    openBox();
    saveScreen("menu-emergency-box");
    QVERIFY(screen->tap(buttons["No"].centre()));
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(menu.pid()), 1, 10000);
    QVERIFY(!menu.process().waitForFinished(500));

    openBox();
    QVERIFY(screen->tap(buttons["Yes"].centre()));
    QVERIFY(menu.finish(10000));
    QCOMPARE(menu.standardOutput(), QByteArray("EXIT"));
    QCOMPARE(menu.exitCode(), 0);
}

void tst_VornMenuWindow::screenshot()
{
    QPoint title;
    Target shootEntry;
    {
        // The mode given here has to agree with vornmenuMode in the program's environment below,
        // or the tap places would belong to another menu.
        MenuLayout layout({"Reading:book.png", "Terminal:execute.png"}, "developer");
        title = layout.optionsTitle();
        shootEntry = layout.option("&Screenshoot");
    }
    QVERIFY(!shootEntry.isNull());

    // The picture goes beside the executable, so run a copy in a directory of our own.
    QTemporaryDir appDir;
    QVERIFY(appDir.isValid());
    QVERIFY(QFile::copy(VORNMENU_PATH, appDir.filePath("vornmenu")));
    QProcessEnvironment env = screen->environment();
    env.insert("vornmenuMode", "developer");
    // Declared after appDir and so destroyed before it: the directory is removed last.
    ProgramRun menu(appDir.filePath("vornmenu"), {"Reading:book.png", "Terminal:execute.png"}, env);
    QVERIFY(menu.start());
    QVERIFY(screen->waitForWindow(menu.pid()));

    QVERIFY(screen->tap(title));
    QTRY_COMPARE_WITH_TIMEOUT(screen->windowCount(menu.pid()), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(shootEntry.shown(), 10000);
    QVERIFY(screen->tap(shootEntry.centre()));

    const QRegularExpression name("^screen\\d{14}\\.png$");
    QStringList shots;
    // The listing is assigned inside the polled condition, so shots keeps the last one. Its
    // pattern is wider than the expected name, so a misnamed picture is still found and then
    // reported by name.
    QTRY_VERIFY_WITH_TIMEOUT((shots = QDir(appDir.path()).entryList({"screen*"}, QDir::Files)).size() == 1, 10000);
    QVERIFY2(name.match(shots.first()).hasMatch(), qPrintable(shots.first()));
    QImage picture;
    // The file can be listed before it is completely written, so loading is retried.
    QTRY_VERIFY_WITH_TIMEOUT(picture.load(appDir.filePath(shots.first())), 5000);
    QCOMPARE(picture.size(), screen->size());
    QSet<QRgb> colours;
    // Every fourth pixel each way is enough to tell a drawn screen from a blank one: 1920 by 1080
    // gives 480 * 270 = 129,600 samples.
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y));
    }
    QVERIFY2(colours.size() > 8, "the screenshot is blank");
    QVERIFY(menu.isRunning());
    QCOMPARE(menu.process().readAllStandardOutput(), QByteArray());
}

// The test object needs an XScreen in its constructor, which QTEST_MAIN could not give it.
XSCREEN_TEST_MAIN(tst_VornMenuWindow)
#include "tst_vornmenu_window.moc"
