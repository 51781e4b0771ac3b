// The chooser's window tapped by a finger, in process: every kind of target (rows,
// paging buttons, the Options menu, the emergency box) gives by touch what it gives
// by the mouse.
#include "stdoutcapture.h"
#include "touchtap.h"
#include "vornmenu.h"

#include <QtTest>
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

// Each test builds its window with createMenu() and finds the widgets in it by object name. Qt
// Test runs the private slots in the order they are declared, so their order here matters.
class tst_VornMenuTouch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row, also when a failed check has left the test early,
    // so no window lives on into the next row.
    void cleanup();

    void pagingButtons_data();
    void pagingButtons();
    void emergencyBoxNo_data();
    void emergencyBoxNo();
    // Last: these end the application's event loop.
    void records_data();
    void records();

private:
    VornMenu *createMenu(const QStringList &rows);
    // Needs a window: m_menu is followed without a null test, so createMenu() comes first.
    QListWidget *list() const { return m_menu->findChild<QListWidget *>("listWidget"); }
    // Options, then "&Emergency Exit"; `inBox` runs once the box is open.
    bool openEmergencyBox(TouchTap::Input input, const std::function<void(QMessageBox *)> &inBox);

    // Owned by this class and null between tests.
    VornMenu *m_menu = nullptr;
};

void tst_VornMenuTouch::cleanup()
{
    delete m_menu;
    m_menu = nullptr;
}

VornMenu *tst_VornMenuTouch::createMenu(const QStringList &rows)
{
    // Frees the window of an earlier call; on null the delete does nothing.
    delete m_menu;
    m_menu = new VornMenu;
    m_menu->initTimer(QString());
    m_menu->setFontsize("44");
    m_menu->setMenuBarFontsize("50");
    m_menu->addArguments(QStringList("vornmenu") + rows);
    // On failure the caller gets null, but m_menu still holds the window and cleanup() deletes it.
    if (!TouchTap::showOnScreen(m_menu))
        return nullptr;
    m_menu->setTextEditHeight();
    return m_menu;
}

bool tst_VornMenuTouch::openEmergencyBox(TouchTap::Input input,
                                         const std::function<void(QMessageBox *)> &inBox)
{
    QMenuBar *bar = m_menu->findChild<QMenuBar *>("menuBar");
    // value(0) gives null for an empty menu bar, which the next line turns into false.
    QAction *options = bar->actions().value(0);
    if (!options || !TouchTap::tap(input, bar, bar->actionGeometry(options).center()))
        return false;
    QMenu *popup = options->menu();
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); }))
        return false;
    // The entry is taken by position, the last one, not by its text. In an empty menu the index is
    // -1 and value() gives null, which is tested before the tap.
    QAction *exit = popup->actions().value(popup->actions().size() - 1);

    // The box runs its own event loop inside the tap that opens it.
    bool opened = false;
    // Has to run before the tap, which does not return while the box is open; the box's own event
    // loop delivers the ticks that find it.
    QTimer inspector;
    connect(&inspector, &QTimer::timeout, [&] {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible() && !opened && QTest::qWaitForWindowExposed(box)) {
                // Set, and the timer stopped, before inBox runs: its taps may process events, and
                // a further tick must not handle the same box again.
                opened = true;
                inspector.stop();
                // inBox has to answer the box, since the tap that opened it returns only once the
                // box is closed.
                inBox(box);
            }
        }
    });
    inspector.start(20);
    if (!exit || !TouchTap::tap(input, popup, popup->actionGeometry(exit).center()))
        return false;
    return opened;
}

// The text must match exactly; null when no button has it, so callers test the result.
static QAbstractButton *boxButton(QMessageBox *box, const QString &text)
{
    const auto buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

void tst_VornMenuTouch::pagingButtons_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: the end of the list

    // One tap moves the bar by five, 3 to 8 and back for "up". Both starts leave room for the
    // whole step, so neither end of the range cuts it short.
    TouchTap::addRows("down", [](QTestData &row) { row << "pushButton_scrolldown" << 3 << 8; });
    TouchTap::addRows("up", [](QTestData &row) { row << "pushButton_scrollup" << 8 << 3; });
    TouchTap::addRows("to top", [](QTestData &row) { row << "pushButton_scrooltotop" << 8 << 0; });
    TouchTap::addRows("to bottom", [](QTestData &row) { row << "PushButton_scrolltobottom" << 3 << -1; });
}

void tst_VornMenuTouch::pagingButtons()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);

    QStringList rows;
    for (int i = 0; i < 40; ++i)
        rows << QString("Row_%1").arg(i);
    QVERIFY(createMenu(rows));
    QScrollBar *bar = list()->verticalScrollBar();
    // setValue() clamps to the range, so a shorter list could not start at 8, and its end might
    // not differ from the other positions.
    QVERIFY(bar->maximum() > 10);
    bar->setValue(from);
    QVERIFY(TouchTap::tap(input, m_menu->findChild<QPushButton *>(button)));
    QCOMPARE(bar->value(), to < 0 ? bar->maximum() : to);
}

// "No" leaves the chooser running, without a record.
void tst_VornMenuTouch::emergencyBoxNo_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    TouchTap::addRows("No", [](QTestData &) {});
}

void tst_VornMenuTouch::emergencyBoxNo()
{
    QFETCH(TouchTap::Input, input);

    QVERIFY(createMenu({"Reading"}));
    QString answered;
    // A failed QVERIFY in the lambda leaves only the lambda; the checks after the capture still
    // run.
    const QByteArray written = capturedStandardOutput([&] {
        QVERIFY(openEmergencyBox(input, [&](QMessageBox *box) {
            QAbstractButton *no = boxButton(box, "No");
            if (no && TouchTap::tap(input, no))
                answered = no->text();
        }));
    });
    QCOMPARE(answered, QString("No"));
    QCOMPARE(written, QByteArray());
    QVERIFY(m_menu->isVisible());
}

void tst_VornMenuTouch::records_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<int>("row"); // -1: the emergency exit's "Yes"
    QTest::addColumn<QByteArray>("record");

    TouchTap::addRows("first row", [](QTestData &row) { row << 0 << QByteArray("Reading"); });
    // Row 2 is given as "Power_off:poweroff.png": the record keeps the underscore and drops the
    // icon's name.
    TouchTap::addRows("row with icon and space", [](QTestData &row) { row << 2 << QByteArray("Power_off"); });
    TouchTap::addRows("emergency exit", [](QTestData &row) { row << -1 << QByteArray("EXIT"); });
}

// The record is written, and the event loop ends, as main() runs it.
void tst_VornMenuTouch::records()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(int, row);
    QFETCH(QByteArray, record);

    QVERIFY(createMenu({"Reading:book.png", "Terminal:execute.png", "Power_off:poweroff.png"}));
    bool ended = false;
    // The capture encloses the whole event loop, so a record written at any time before the loop
    // ends is caught.
    const QByteArray written = capturedStandardOutput([&] {
        ended = TouchTap::endsEventLoop([&] {
            if (row >= 0) {
                QListWidget *rows = list();
                // visualItemRect() is in the viewport's coordinates, so the tap goes to the
                // viewport, not to the list.
                TouchTap::tap(input, rows->viewport(), rows->visualItemRect(rows->item(row)).center());
            } else {
                // The result is not tested here: a box that stays unopened leaves no "EXIT", and
                // the comparison of the record fails.
                openEmergencyBox(input, [&](QMessageBox *box) {
                    if (QAbstractButton *yes = boxButton(box, "Yes"))
                        TouchTap::tap(input, yes);
                });
            }
        });
    });
    QVERIFY(ended);
    QCOMPARE(written, record);
}

QTEST_MAIN(tst_VornMenuTouch)
#include "tst_vornmenu_touch.moc"
