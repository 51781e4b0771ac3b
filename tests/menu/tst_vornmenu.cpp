// The chooser's window in process: rows and options, fonts, the information
// area, paging, the Options menu, the emergency box and the two timers.
#include "stdoutcapture.h"
#include "vornmenu.h"

#include <QtTest>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

// Checks a VornMenu window built inside the test process. Qt Test runs the private slots in the
// order they are declared, calls a slot once per row of its matching _data slot, and wraps each
// call in init() and cleanup(). Most tests go through createMenu(), which fixes the environment,
// builds the menu and feeds it arguments; the checks then reach widgets and timers by object name
// and slots by method name. The single menu is kept in m_menu, and settings travel in process-wide
// environment variables, so a test that sets one must not let it reach the next.
class tst_VornMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setArgToList_data();
    void setArgToList();
    void showResourceFiles();
    void iconsShared();
    void infoText_data();
    void infoText();
    void autoSelectAfter_data();
    void autoSelectAfter();

    void environment_data();
    void environment();
    void setFontsize_data();
    void setFontsize();
    void menuBarFontsize();
    void textEditHeight_data();
    void textEditHeight();
    void pagingButtonIcons();
    void paging();
    void pagingShortList();
    void optionsMenu_data();
    void optionsMenu();

    void emergencyBox();
    void autoSelectionDuringEmergencyBox();

    void sleepTimer_data();
    void sleepTimer();
    void activityRestartsSleep();
    void suspendRunsHook();

    // Last: a tap asks the application to quit, after which no nested event loop
    // (the emergency box) would run in this process any more.
    void tapRecord_data();
    void tapRecord();
    void oneRecordOnly();

private:
    // The default font size of 44 is what the tests that pass no size of their own rely on.
    VornMenu *createMenu(const QStringList &arguments = QStringList(),
                         const QString &fontsize = "44");
    // These lookups go by object name and return null when nothing matches, so renaming a widget
    // or timer in the menu breaks the tests at run time, not at compile time.
    static QListWidget *list(VornMenu *menu) { return menu->findChild<QListWidget *>("listWidget"); }
    static QTextEdit *info(VornMenu *menu) { return menu->findChild<QTextEdit *>("textEdit"); }
    static QTimer *timer(VornMenu *menu, const char *name) { return menu->findChild<QTimer *>(name); }
    static QMessageBox *openBox();
    // A 10 s sleep timer whose remaining time can be read to the millisecond.
    static QTimer *preciseSleepTimer(VornMenu *menu)
    {
        // Qt's default coarse timers may be off by 5 percent, which is 500 ms on a 10 s interval
        // and more than the gap between the 9700 and 9800 ms limits tested. The type is set before
        // initTimer() starts the countdown.
        QTimer *sleep = timer(menu, "sleepTimer");
        sleep->setTimerType(Qt::PreciseTimer);
        menu->initTimer("10000");
        return sleep;
    }
    // The sleep countdown has run for a while since it last started.
    static bool countedDown(const QTimer *sleep) { return sleep->isActive() && sleep->remainingTime() < 9700; }

    // Owned by the test object, at most one at a time. It is a member rather than a local so that
    // cleanup() still frees it when a failed check returns early from a test.
    VornMenu *m_menu = nullptr;
};

void tst_VornMenu::init()
{
    // createMenu() leaves this variable alone because optionsMenu() sets it beforehand, so it has
    // to be cleared here or a developer mode would carry over into the next row.
    qunsetenv("vornmenuMode");
}

void tst_VornMenu::cleanup()
{
    // Resetting the pointer matters: createMenu() and sleepTimer() delete m_menu again, which is
    // harmless only for null.
    delete m_menu;
    m_menu = nullptr;
}

// The same steps main() takes, without the full-screen flags, with this font size
// in the environment.
VornMenu *tst_VornMenu::createMenu(const QStringList &arguments, const QString &fontsize)
{
    // Lets a test call this twice without leaving two windows behind; pointers from the earlier
    // call are then dangling.
    delete m_menu;
    // Unset so that a value from the caller's shell cannot start the sleep timer in tests that do
    // not expect it.
    qunsetenv("vornmenuSleepAfter");
    qputenv("vornmenuFontsize", fontsize.toLocal8Bit());
    // With this unset the menu bar falls back to 50px, the value menuBarFontsize() checks first.
    qunsetenv("vornmenuMenuBarFontsize");
    m_menu = new VornMenu;
    m_menu->readEnvironment();
    // The program name goes in front as in a real argument list; it yields no row, which is why
    // two arguments give a count of 2 in setArgToList().
    m_menu->addArguments(QStringList("vornmenu") + arguments);
    return m_menu;
}

QMessageBox *tst_VornMenu::openBox()
{
    // Emergency boxes are found among the application's top-level widgets because exitNow() hands
    // out no pointer to the one it opens. The visibility test skips a box that exists but is not
    // on screen.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The rows fix how an argument splits: at its first colon, unless that colon is the first
// character. "A:b:c.png" gives the label "A" and the icon name "b:c.png", which matches no
// picture, so the row has text only. An icon name must match exactly, including case and suffix.
void tst_VornMenu::setArgToList_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("hasIcon");

    QTest::newRow("label and icon") << "Power off:poweroff.png" << "Power off" << true;
    QTest::newRow("label alone") << "Reading" << "Reading" << false;
    QTest::newRow("empty icon name") << "Label:" << "Label" << false;
    QTest::newRow("first colon separates") << "A:b:c.png" << "A" << false;
    QTest::newRow("colon first is text") << ":x.png" << ":x.png" << false;
    QTest::newRow("icon name with space") << "x:my icon.png" << "x" << false;
    QTest::newRow("icon names are exact") << "R:Rocket.png" << "R" << false;
    QTest::newRow("suffix needed") << "R:rocket" << "R" << false;
    QTest::newRow("dash inside is an item") << "Power-off:poweroff.png" << "Power-off" << true;
    QTest::newRow("empty argument") << "" << "" << false;
}

void tst_VornMenu::setArgToList()
{
    QFETCH(QString, argument);
    QFETCH(QString, label);
    QFETCH(bool, hasIcon);

    // Putting another row in front places the tested argument at index 1 and shows that even an
    // empty argument makes a row of its own.
    VornMenu *menu = createMenu({"first", argument});
    QCOMPARE(list(menu)->count(), 2);
    QListWidgetItem *row = list(menu)->item(1);
    QCOMPARE(row->text(), label);
    // Rendering a pixmap is the real test, since a QIcon made from a file name can be non-null
    // although the file does not exist.
    QCOMPARE(!row->icon().pixmap(QSize(32, 32)).isNull(), hasIcon);
    QCOMPARE(list(menu)->item(0)->text(), QString("first"));
}

void tst_VornMenu::showResourceFiles()
{
    // Both spellings are given, yet the comparison below allows each picture only once, so the two
    // options together must not list the set twice. The plain items on either side show that the
    // rows are inserted where the option stands.
    VornMenu *menu = createMenu({"Before", "-showresourcefiles=PNG", "-showresourcefiles=png",
                                 "After"});
    QStringList labels;
    for (int i = 0; i < list(menu)->count(); ++i) {
        QListWidgetItem *row = list(menu)->item(i);
        labels << row->text();
        if (row->text().endsWith(".png"))
            QVERIFY2(!row->icon().pixmap(QSize(32, 32)).isNull(), qPrintable(row->text()));
    }
    QCOMPARE(labels.first(), QString("Before"));
    QCOMPARE(labels.last(), QString("After"));
    // Drops "Before" and "After", then sorts, so the order in which the resources are listed is
    // not part of the check. Adding or removing a bundled picture means changing the expected
    // list.
    QStringList icons = labels.mid(1, labels.size() - 2);
    icons.sort();
    const QStringList expected = {
        "arrowdown.png", "arrowup.png", "book.png", "check.png", "delete.png", "execute.png",
        "game.png", "gear.png", "help.png", "info.png", "menu.png", "moon.png", "poweroff.png",
        "restart.png", "rocket.png", "skipdownward.png", "skipupward.png", "toggle.png", "usb.png"};
    QCOMPARE(icons, expected);
}

// A menu of many rows with a few icons holds a few pictures, not one per row.
void tst_VornMenu::iconsShared()
{
    VornMenu *menu = createMenu({"A:book.png", "B:rocket.png", "C:book.png", "D", "E:rocket.png"});
    // Copies of one QIcon share a cache key while icons loaded separately get different ones, so
    // equal keys for rows 0 and 2 show that the picture was loaded once.
    const auto key = [menu](int row) { return list(menu)->item(row)->icon().cacheKey(); };
    QCOMPARE(key(2), key(0));
    QCOMPARE(key(4), key(1));
    QVERIFY(key(0) != key(1));
    QVERIFY(list(menu)->item(3)->icon().isNull());
}

void tst_VornMenu::tapRecord_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("label before the icon") << "Power off:poweroff.png" << QByteArray("Power_off");
    QTest::newRow("spaces become underscores") << "Start now" << QByteArray("Start_now");
    QTest::newRow("colon first is kept") << ":x.png" << QByteArray(":x.png");
    QTest::newRow("Latin-1") << QString::fromUtf8("caf\u00e9") << QByteArray("caf\xe9");
    QTest::newRow("outside Latin-1") << QString::fromUtf8("1 \u20ac") << QByteArray("1_?");
    QTest::newRow("empty row") << "" << QByteArray();
    QTest::newRow("resource row") << "book.png:book.png" << QByteArray("book.png");
}

// A tap writes the row's record without a newline and asks the event loop to end.
void tst_VornMenu::tapRecord()
{
    QFETCH(QString, argument);
    QFETCH(QByteArray, record);

    VornMenu *menu = createMenu({"Other", argument});
    menu->resize(600, 800);
    menu->show();
    // Item rectangles are dependable only after the window has been laid out and shown, so the
    // click position is worked out after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QListWidget *rows = list(menu);
    // visualItemRect() answers in viewport coordinates, which is why the click below goes to the
    // viewport and not to the list itself.
    const QRect rect = rows->visualItemRect(rows->item(1));
    const QByteArray written = capturedStandardOutput([&] {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    });
    QCOMPARE(written, record);
    QCOMPARE(rows->currentRow(), 1);
}

// Taps and the auto-selection that arrive before the event loop has ended add
// nothing to the first record.
void tst_VornMenu::oneRecordOnly()
{
    // The delay of 0 starts nothing here, as initAutoSelectionTimer() is never called;
    // autoselect() is invoked by hand below to control when it comes.
    VornMenu *menu = createMenu({"First", "Second", "-autoselectafter=0", "-autoselectoption=Auto"});
    menu->resize(600, 800);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QListWidget *rows = list(menu);
    const QByteArray written = capturedStandardOutput([&] {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rows->visualItemRect(rows->item(1)).center());
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rows->visualItemRect(rows->item(0)).center());
        // Called by name after two taps. Had the later tap or this call written anything, the
        // captured bytes would be longer than "Second".
        QVERIFY(QMetaObject::invokeMethod(menu, "autoselect"));
    });
    QCOMPARE(written, QByteArray("Second"));
}

// Options are split at the first equals sign, so "a=b" survives as a value, and names must match
// exactly after a single dash. Whatever else starts with a dash is dropped silently and, as
// infoText() checks with its row count of 0, never turns into a list item.
void tst_VornMenu::infoText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    QTest::newRow("one paragraph") << QStringList{"-infotext=Choose an action"} << "Choose an action";
    QTest::newRow("each adds a paragraph") << QStringList{"-infotext=a", "-infotext=b"} << "a\nb";
    QTest::newRow("value keeps equals") << QStringList{"-infotext=a=b"} << "a=b";
    QTest::newRow("empty value") << QStringList{"-infotext="} << "";
    QTest::newRow("no equals") << QStringList{"-infotext"} << "";
    QTest::newRow("names are case-sensitive") << QStringList{"-Infotext=x"} << "";
    QTest::newRow("double dash") << QStringList{"--infotext=x"} << "";
    QTest::newRow("unknown name") << QStringList{"-colour=red"} << "";
    // The text is taken as rich text, so the tags are gone from the plain text read back.
    QTest::newRow("markup") << QStringList{"-infotext=<b>bold</b>"} << "bold";
}

void tst_VornMenu::infoText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);

    VornMenu *menu = createMenu(arguments);
    QCOMPARE(info(menu)->toPlainText(), text);
    QCOMPARE(list(menu)->count(), 0);
}

// The delay is given in seconds and becomes milliseconds: 30 gives 30000. A value of -1 switches
// the timer off, whereas text that is no number counts as 0 and means at once. The interval column
// is not compared for rows whose timer stays off.
void tst_VornMenu::autoSelectAfter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");

    QTest::newRow("default off") << QStringList() << false << 0;
    QTest::newRow("seconds") << QStringList{"-autoselectafter=30"} << true << 30000;
    QTest::newRow("zero") << QStringList{"-autoselectafter=0"} << true << 0;
    QTest::newRow("not a number") << QStringList{"-autoselectafter=abc"} << true << 0;
    QTest::newRow("empty") << QStringList{"-autoselectafter="} << true << 0;
    QTest::newRow("last wins, off") << QStringList{"-autoselectafter=5", "-autoselectafter=-1"} << false << 0;
    QTest::newRow("last wins, on") << QStringList{"-autoselectafter=-1", "-autoselectafter=2"} << true << 2000;
    QTest::newRow("option alone") << QStringList{"-autoselectoption=Reading"} << false << 0;
    // 3,000,000 s would be 3,000,000,000 ms, more than the 2,147,483,647 an int holds, so the
    // interval stops at that maximum instead of wrapping to a negative one.
    QTest::newRow("beyond milliseconds") << QStringList{"-autoselectafter=3000000"} << true
                                         << std::numeric_limits<int>::max();
}

void tst_VornMenu::autoSelectAfter()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, active);
    QFETCH(int, interval);

    VornMenu *menu = createMenu(arguments);
    QTimer *autoSelection = timer(menu, "autoSelectionTimer");
    // Reading the arguments only stores the delay; the countdown begins with the explicit call
    // that follows.
    QVERIFY(!autoSelection->isActive());
    menu->initAutoSelectionTimer();
    QCOMPARE(autoSelection->isActive(), active);
    if (active) {
        QCOMPARE(autoSelection->interval(), interval);
        QVERIFY(autoSelection->isSingleShot());
        // Keeps a timer with interval 0 from firing should events be handled before the menu is
        // deleted.
        autoSelection->stop();
    }
}

void tst_VornMenu::environment_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArrayList>("values");
    QTest::addColumn<QString>("listStyle");
    QTest::addColumn<QString>("menuBarStyle");
    QTest::addColumn<int>("sleepInterval");

    // The values stand in the order of the variables array in environment(): sleep delay, list
    // font size, menu bar font size. Unset and empty variables must lead to the same defaults.
    const QByteArrayList none = { "", "", "" };
    QTest::newRow("unset") << false << none << "font-size: 44px;" << "font-size: 50px;" << 0;
    QTest::newRow("empty") << true << none << "font-size: 44px;" << "font-size: 50px;" << 0;
    QTest::newRow("set") << true << QByteArrayList{ "20000", "30", "20" } << "font-size: 30px;"
                         << "font-size: 20px;" << 20000;
}

// The three settings main() reads, each from its own variable.
void tst_VornMenu::environment()
{
    QFETCH(bool, set);
    QFETCH(QByteArrayList, values);
    QFETCH(QString, listStyle);
    QFETCH(QString, menuBarStyle);
    QFETCH(int, sleepInterval);

    // This order has to match the values column, since both are walked with one index.
    const char *variables[] = { "vornmenuSleepAfter", "vornmenuFontsize", "vornmenuMenuBarFontsize" };
    for (int i = 0; i < 3; ++i) {
        if (set)
            qputenv(variables[i], values.at(i));
        else
            qunsetenv(variables[i]);
    }
    // Built directly because createMenu() would overwrite the very variables under test.
    m_menu = new VornMenu;
    m_menu->readEnvironment();
    // Cleared before the first comparison, as a failing one returns at once and would leave the
    // values to later tests.
    for (const char *variable : variables)
        qunsetenv(variable);
    QCOMPARE(list(m_menu)->styleSheet(), listStyle);
    QCOMPARE(m_menu->findChild<QMenuBar *>("menuBar")->styleSheet(), menuBarStyle);
    QTimer *sleep = timer(m_menu, "sleepTimer");
    QCOMPARE(sleep->isActive(), sleepInterval > 0);
    if (sleepInterval > 0)
        QCOMPARE(sleep->interval(), sleepInterval);
}

// The style sheet and the icon size react differently to one setting. Below 20, or when it is no
// number, the style falls back to 50px, while the icon size takes the parsed number as it is: "19"
// gives 50px text and icons of 19. "044" stays as typed in the style sheet but parses to 44 for
// the icons.
void tst_VornMenu::setFontsize_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<int>("iconSize");

    QTest::newRow("20") << "20" << "font-size: 20px;" << 20;
    QTest::newRow("19") << "19" << "font-size: 50px;" << 19;
    QTest::newRow("044") << "044" << "font-size: 044px;" << 44;
    QTest::newRow("not a number") << "big" << "font-size: 50px;" << 0;
    QTest::newRow("negative") << "-30" << "font-size: 50px;" << -30;
}

void tst_VornMenu::setFontsize()
{
    QFETCH(QString, setting);
    QFETCH(QString, styleSheet);
    QFETCH(int, iconSize);

    VornMenu *menu = createMenu({}, setting);
    QCOMPARE(list(menu)->styleSheet(), styleSheet);
    QCOMPARE(info(menu)->styleSheet(), styleSheet);
    QCOMPARE(list(menu)->iconSize(), QSize(iconSize, iconSize));
}

void tst_VornMenu::menuBarFontsize()
{
    VornMenu *menu = createMenu();
    QMenuBar *bar = menu->findChild<QMenuBar *>("menuBar");
    QCOMPARE(bar->styleSheet(), QString("font-size: 50px;"));
    menu->setMenuBarFontsize("abc");
    QCOMPARE(bar->styleSheet(), QString("font-size: abcpx;"));
}

// Below the cap, the height is twice the line count times the font size, plus half a font size
// rounded down. At 44, one line gives 88 + 22 = 110 and three give 264 + 22 = 286. Text without a
// line count is enough for one line, and no lines at all give 0.
void tst_VornMenu::textEditHeight_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fontsize");
    QTest::addColumn<int>("height");

    QTest::newRow("nothing") << QStringList() << "44" << 0;
    QTest::newRow("text gives one line") << QStringList{"-infotext=Hi"} << "44" << 110;
    QTest::newRow("lines without text") << QStringList{"-infolines=3"} << "44" << 286;
    // By the plain sum this would be 880 + 22 = 902, which does not fit a central widget of 700.
    QTest::newRow("capped by the screen") << QStringList{"-infolines=10"} << "44" << 392;
    QTest::newRow("negative raised by one only") << QStringList{"-infotext=Hi", "-infolines=-3"} << "44" << 0;
    QTest::newRow("negative without text") << QStringList{"-infolines=-3"} << "44" << 0;
    QTest::newRow("lines not a number") << QStringList{"-infolines=x", "-infotext=Hi"} << "44" << 110;
    // The odd size shows the rounding: half of 19 counts as 9, so the height is 47.
    QTest::newRow("small font") << QStringList{"-infotext=Hi"} << "19" << 2 * 19 + 9;
    // 2 x 24,403,224 x 44 is the first count past an int.
    QTest::newRow("first count past an int") << QStringList{"-infolines=24403224"} << "44" << 392;
    // The extreme counts guard the arithmetic: adding a line for the text or multiplying must not
    // wrap around and turn a huge count into a small or negative height, or the reverse.
    QTest::newRow("largest count") << QStringList{"-infotext=Hi", "-infolines=2147483647"} << "44" << 392;
    QTest::newRow("smallest count with text")
            << QStringList{"-infotext=Hi", "-infolines=-2147483648"} << "44" << 0;
    QTest::newRow("smallest count") << QStringList{"-infolines=-2147483648"} << "44" << 0;
    QTest::newRow("count past an int reads as 0") << QStringList{"-infolines=2147483648"} << "44" << 0;
    QTest::newRow("huge font") << QStringList{"-infolines=3"} << "2147483647" << 0;
}

void tst_VornMenu::textEditHeight()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fontsize);
    QFETCH(int, height);

    VornMenu *menu = createMenu(arguments, fontsize);
    QWidget *central = menu->findChild<QWidget *>("centralWidget");
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // The window is taller than its central widget by the menu bar and similar parts; adding that
    // difference to 700 leaves exactly 700 for the central widget.
    menu->resize(600, 700 + menu->height() - central->height());
    // Resizing may take effect only after further events, so this waits for it. The capped rows
    // expect 392 for this height and no other has been worked out.
    QTRY_COMPARE(central->height(), 700);

    // Called again because the height was last computed before the window had its final size.
    // Equal minimum and maximum then show that the height is fixed.
    menu->setTextEditHeight();
    QCOMPARE(info(menu)->maximumHeight(), height);
    QCOMPARE(info(menu)->minimumHeight(), height);
}

void tst_VornMenu::pagingButtonIcons()
{
    // The menu must stay hidden here, because showing it would lay the buttons out and change the
    // sizes compared below.
    VornMenu *menu = createMenu();
    // These spellings, with "scrool" and the one capital P, are the real object names; findChild()
    // compares them exactly.
    for (const char *name : {"pushButton_scrooltotop", "pushButton_scrollup",
                             "pushButton_scrolldown", "PushButton_scrolltobottom"}) {
        QPushButton *button = menu->findChild<QPushButton *>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QString());
        // Half of a not yet laid-out child's 100 x 40.
        QCOMPARE(button->iconSize(), QSize(50, 20));
        // QIcon::pixmap() may return something smaller than requested, so this shows that the
        // picture really fills the icon area.
        QCOMPARE(button->icon().pixmap(QSize(50, 20)).size(), QSize(50, 20));
    }
}

void tst_VornMenu::paging()
{
    QStringList rows;
    for (int i = 0; i < 40; ++i)
        rows << QString("Row %1").arg(i);
    VornMenu *menu = createMenu(rows);
    menu->resize(600, 800);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Selected before paging so that the end of the test can show that scrolling leaves the
    // current row and the selection as they were.
    list(menu)->setCurrentRow(3);
    QScrollBar *bar = list(menu)->verticalScrollBar();
    // Two steps down of five rows each must both fit the range, or the values 5 and 10 would be
    // cut short.
    QVERIFY(bar->maximum() > 10);
    const int bottom = bar->maximum();

    auto tap = [menu](const char *name) {
        QTest::mouseClick(menu->findChild<QPushButton *>(name), Qt::LeftButton);
    };
    tap("pushButton_scrolldown");
    QCOMPARE(bar->value(), 5);
    tap("pushButton_scrolldown");
    QCOMPARE(bar->value(), 10);
    tap("pushButton_scrollup");
    QCOMPARE(bar->value(), 5);
    // The bar counts in rows, not pixels: at value 5 the item under the top left corner is row 5.
    QCOMPARE(list(menu)->indexAt(QPoint(5, 5)).row(), 5);
    tap("PushButton_scrolltobottom");
    QCOMPARE(bar->value(), bottom);
    // Steps past either end stay at the limit.
    tap("pushButton_scrolldown");
    QCOMPARE(bar->value(), bottom);
    tap("pushButton_scrooltotop");
    QCOMPARE(bar->value(), 0);
    tap("pushButton_scrollup");
    QCOMPARE(bar->value(), 0);

    QCOMPARE(list(menu)->currentRow(), 3);
    QCOMPARE(list(menu)->selectedItems().size(), 1);
    QCOMPARE(list(menu)->selectedItems().first()->text(), QString("Row 3"));
}

void tst_VornMenu::pagingShortList()
{
    VornMenu *menu = createMenu({"One", "Two", "Three"});
    menu->resize(600, 800);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QScrollBar *bar = list(menu)->verticalScrollBar();
    // Three rows fit the window, so there is nothing to scroll and the position has to remain 0
    // for each direction.
    for (const char *slot : {"scrolldown", "scrolltobottom", "scrollup", "scrolltotop"}) {
        QVERIFY(QMetaObject::invokeMethod(menu, slot));
        QCOMPARE(bar->value(), 0);
    }
}

// Only the exact lower-case word "developer" brings the longer menu. A null mode means the
// variable is unset, and "-" in the entries stands for a separator.
void tst_VornMenu::optionsMenu_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QStringList>("entries");

    const QStringList plain = {"&Emergency Exit"};
    QTest::newRow("unset") << QByteArray() << plain;
    QTest::newRow("capital D") << QByteArray("Developer") << plain;
    QTest::newRow("developer") << QByteArray("developer")
                               << QStringList{"&Scroll up", "&Scroll down", "&Scroll to top",
                                              "&Scroll to bottom", "&Screenshoot", "-",
                                              "&Emergency Exit"};
}

void tst_VornMenu::optionsMenu()
{
    QFETCH(QByteArray, mode);
    QFETCH(QStringList, entries);

    // Has to come before the menu is created, as the entries are compared without any later
    // refresh.
    if (!mode.isNull())
        qputenv("vornmenuMode", mode);
    VornMenu *menu = createMenu();
    QMenuBar *bar = menu->findChild<QMenuBar *>("menuBar");
    QCOMPARE(bar->actions().size(), 1);
    QCOMPARE(bar->actions().first()->text(), QString("Options"));
    QStringList shown;
    const auto actions = bar->actions().first()->menu()->actions();
    for (QAction *action : actions)
        shown << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(shown, entries);
}

void tst_VornMenu::emergencyBox()
{
    VornMenu *menu = createMenu({"Row"});
    QTimer *sleep = preciseSleepTimer(menu);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    // Starts as true so that the check further down fails if the inspector never finds a box.
    bool sleepWhileOpen = true;
    QString title, text;
    QStringList buttons;
    QString defaultButton, escapeButton;
    // exitNow() does not return until the box is answered, so this timer does the looking and
    // clicking from inside the box's own event loop. Being declared after the variables its
    // handler refers to, it is destroyed before them.
    QTimer inspector;
    connect(&inspector, &QTimer::timeout, [&] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        // Stopped before anything else so that the handler does not run a second time. The values
        // are copied out here because they are compared only after the box has closed.
        inspector.stop();
        sleepWhileOpen = sleep->isActive();
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
        // Answering comes last, since the click ends the box. "Yes" is both the default and the
        // escape button, so "No" has to be clicked explicitly.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == "No")
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    inspector.start(20);
    // Once the remaining time is below 9700 ms, a later reading above 9800 can only mean a fresh
    // start.
    QTRY_VERIFY(countedDown(sleep)); // before the box opens
    QVERIFY(QMetaObject::invokeMethod(menu, "exitNow"));

    QCOMPARE(title, QString("Vorn Menu: Warning"));
    QCOMPARE(text, QString("<font size=10>This is an emergency exit.<br>Use it only as a last resort.<br>Continue?</font>"));
    QCOMPARE(buttons, (QStringList{"No", "Yes"}));
    QCOMPARE(defaultButton, QString("Yes"));
    QCOMPARE(escapeButton, QString("Yes"));
    QVERIFY(!sleepWhileOpen);
    // "No": the window carries on and the sleep countdown starts from the full interval.
    QVERIFY(menu->isVisible());
    QVERIFY(sleep->isActive());
    QVERIFY(sleep->remainingTime() > 9800);
}

void tst_VornMenu::autoSelectionDuringEmergencyBox()
{
    VornMenu *menu = createMenu({"Row", "-autoselectafter=0"});
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QSignalSpy fired(timer(menu, "autoSelectionTimer"), &QTimer::timeout);
    bool boxWasOpen = false;
    // Queued before the auto-selection timer starts, to look while the box is still up; without it
    // the test could pass with no box ever shown.
    QTimer::singleShot(0, [&] { boxWasOpen = openBox() != nullptr; });
    // Should the timer not end the box, answer it so that the test fails instead of hanging.
    QTimer::singleShot(5000, [] { if (QMessageBox *box = openBox()) box->done(0); });
    // The timer is due at once but can fire only when events are handled, which next happens
    // inside the box opened by exitNow(). That call returning shows that the auto-selection ended
    // the box without a tap.
    menu->initAutoSelectionTimer();
    QVERIFY(QMetaObject::invokeMethod(menu, "exitNow"));
    QVERIFY(boxWasOpen);
    QCOMPARE(fired.count(), 1);
    QVERIFY(!openBox());
}

// A number below 10000 ms, negative ones included, is raised to 10000, while an empty or
// non-numeric setting leaves the timer off. So "0" enables sleeping here and "abc" does not.
void tst_VornMenu::sleepTimer_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");

    QTest::newRow("unset") << QString() << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("abc") << "abc" << false << 0;
    QTest::newRow("0") << "0" << true << 10000;
    QTest::newRow("-5") << "-5" << true << 10000;
    QTest::newRow("9999") << "9999" << true << 10000;
    QTest::newRow("10000") << "10000" << true << 10000;
    QTest::newRow("60000") << "60000" << true << 60000;
}

void tst_VornMenu::sleepTimer()
{
    QFETCH(QString, setting);
    QFETCH(bool, enabled);
    QFETCH(int, interval);

    delete m_menu;
    // Neither the environment nor arguments are read, so the only thing that can start the timer
    // is the initTimer() call below.
    m_menu = new VornMenu;
    QTimer *sleep = timer(m_menu, "sleepTimer");
    QVERIFY(!sleep->isActive());
    m_menu->initTimer(setting);
    QCOMPARE(sleep->isActive(), enabled);
    QVERIFY(sleep->isSingleShot() || !enabled);
    if (enabled)
        QCOMPARE(sleep->interval(), interval);

    // Paging never starts a disabled sleep timer.
    QVERIFY(QMetaObject::invokeMethod(m_menu, "scrolldown"));
    QCOMPARE(sleep->isActive(), enabled);
}

void tst_VornMenu::activityRestartsSleep()
{
    VornMenu *menu = createMenu({"Row"});
    QTimer *sleep = preciseSleepTimer(menu);

    for (const char *slot : {"scrollup", "scrolldown", "scrolltotop", "scrolltobottom",
                             "on_pushButton_scrooltotop_clicked", "on_pushButton_scrollup_clicked",
                             "on_pushButton_scrolldown_clicked", "on_PushButton_scrolltobottom_clicked"}) {
        // Each pass first lets more than 300 ms run off, otherwise the restart caused by the
        // previous slot would satisfy the check for this one.
        QTRY_VERIFY(countedDown(sleep));
        QVERIFY(QMetaObject::invokeMethod(menu, slot));
        QVERIFY2(sleep->remainingTime() > 9800, slot);
    }

    // A screenshot is no activity.
    QTRY_VERIFY(countedDown(sleep));
    QVERIFY(QMetaObject::invokeMethod(menu, "makescreenshot"));
    QVERIFY(sleep->isActive());
    // Still below 9700, so the screenshot neither restarted the countdown nor, by the line before,
    // stopped it.
    QVERIFY(sleep->remainingTime() < 9700);
}

void tst_VornMenu::suspendRunsHook()
{
    // The hook lives below the directory of the running executable: here, the test's.
    const QString hookDir = QCoreApplication::applicationDirPath() + "/onstart";
    QVERIFY(QDir().mkpath(hookDir));
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString log = scratch.filePath("log");
    QFile hook(hookDir + "/suspend.sh");
    QVERIFY(hook.open(QIODevice::WriteOnly));
    // Appends one line per run, so the log counts the runs. The quotes keep a path with spaces in
    // one piece, and closing the file below makes sure the script is complete on disk before it is
    // used.
    hook.write("echo slept >> '" + log.toLocal8Bit() + "'\n");
    hook.close();

    VornMenu *menu = createMenu({"Row"});
    QTimer *sleep = preciseSleepTimer(menu);
    QTRY_VERIFY(countedDown(sleep));
    // Two calls show that the hook runs each time. The log is read straight afterwards, so
    // suspend() must not return before the script has finished.
    QVERIFY(QMetaObject::invokeMethod(menu, "suspend"));
    QVERIFY(QMetaObject::invokeMethod(menu, "suspend"));
    // Removed ahead of the checks, which may return early, so that no hook stays in the test's own
    // directory.
    hook.remove();

    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("slept\nslept\n"));
    QCOMPARE(menu->styleSheet(), QString("background-color: white;"));
    QVERIFY(sleep->isActive());
    QVERIFY(sleep->remainingTime() > 9800);
}

// Creates the QApplication that widgets need before running the slots. The moc include after it is
// required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_VornMenu)
#include "tst_vornmenu.moc"
