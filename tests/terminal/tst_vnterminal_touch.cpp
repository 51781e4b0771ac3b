// The terminal's window tapped by a finger, in process: every kind of key, Enter,
// the mode and page buttons, the history rows and the four zones of the output
// view give by touch what they give by the mouse.
#include "touchtap.h"
#include "vnterminal.h"

#include <QtTest>
#include <QAbstractButton>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

// Each test slot is paired with a _data function that declares an "input" column first, then the
// columns of its own. A slot builds a new terminal, brings it to a starting state, taps by name
// through target() and compares the widgets' state, so the expected values are the same whichever
// input made the tap.
class tst_VNTerminalTouch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void keys_data();
    void keys();
    void enter_data();
    void enter();
    void buttons_data();
    void buttons();
    void historyRow_data();
    void historyRow();
    void outputZones_data();
    void outputZones();
    void exitKey_data();
    void exitKey();

private:
    bool createTerminal();
    // A key of the keyboard by the text it shows, or a widget of the form by name.
    QWidget *target(const QString &name) const;
    // The target is looked up at the moment of the tap, so a name has to fit what the window shows
    // by then. A name that finds nothing gives false, which the callers' QVERIFY reports.
    bool tap(TouchTap::Input input, const QString &name) { return target(name) && TouchTap::tap(input, target(name)); }
    // Searches the terminal's whole widget tree by object name and type, and dereferences
    // m_terminal, so createTerminal() has to come first.
    template<typename T> T *form(const char *name) const { return m_terminal->findChild<T *>(name); }
    QLineEdit *lineEdit() const { return form<QLineEdit>("lineEdit"); }
    QTextEdit *view() const { return form<QTextEdit>("textEdit"); }
    QListWidget *historyList() const { return form<QListWidget>("listWidget"); }
    // Which of the three pages is shown.
    QString page() const;

    VNTerminal *m_terminal = nullptr;
};

void tst_VNTerminalTouch::cleanup()
{
    // Qt Test calls this after every data row, also when a failed check returned early. Clearing
    // the pointer keeps the delete in createTerminal() from freeing the same window twice.
    delete m_terminal;
    m_terminal = nullptr;
}

// As main() builds it, at a size that fits the screen.
bool tst_VNTerminalTouch::createTerminal()
{
    delete m_terminal;
    m_terminal = new VNTerminal;
    if (!TouchTap::showOnScreen(m_terminal))
        return false;
    m_terminal->adjustkeysize();
    return true;
}

// Key texts are tried before object names, and only on visible keys: "Q" is found once CAPS has
// changed the labels, and no key is found while another page hides the keyboard. "pushButton_2" is
// no key's text, so it falls through to the object name. Null when neither matches.
QWidget *tst_VNTerminalTouch::target(const QString &name) const
{
    const auto keys = form<QFrame>("frame")->findChildren<QAbstractButton *>();
    for (QAbstractButton *key : keys) {
        if (key->text() == name && key->isVisible())
            return key;
    }
    return m_terminal->findChild<QWidget *>(name);
}

// Joins the name of every visible page, so two pages shown at once give a text such as "keyboard
// output", which equals no expected value, and none gives an empty one.
QString tst_VNTerminalTouch::page() const
{
    QStringList shown;
    if (form<QFrame>("frame")->isVisible())
        shown << "keyboard";
    if (historyList()->isVisible())
        shown << "history";
    if (view()->isVisible())
        shown << "output";
    return shown.join(' ');
}

// Taps from a line of text with the cursor at a place; the line and the cursor after.
void tst_VNTerminalTouch::keys_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("cursor");

    // The inner lambda captures by value because the parameters are gone once keysFrom returns. It
    // streams only the columns after "input", in the order they were added; addRows has to supply
    // the input itself.
    auto keysFrom = [](QStringList taps, QString line, int cursor) {
        return [=](QTestData &row) { row << taps << line << cursor; };
    };
    // The line starts as "abc" with the cursor after the "a".
    TouchTap::addRows("character key", keysFrom({"q"}, "aqbc", 2));
    TouchTap::addRows("space bar", keysFrom({" "}, "a bc", 2));
    // From "a|bc", CAPS relabels the keys, Q gives "aQ|bc" and ! gives "aQ!|bc", so the cursor
    // ends at 3.
    TouchTap::addRows("CAPS shifts", keysFrom({"CAPS", "Q", "!"}, "aQ!bc", 3));
    // The key's text doubles the ampersand, as Qt button labels need to show one; the line must
    // receive a single character.
    TouchTap::addRows("ampersand", keysFrom({"CAPS", "&&"}, "a&bc", 2));
    TouchTap::addRows("BS", keysFrom({"BS"}, "bc", 0));
    TouchTap::addRows("DL", keysFrom({"DL"}, "ac", 1));
    TouchTap::addRows("CA", keysFrom({"CA"}, "", 0));
    TouchTap::addRows("<", keysFrom({"<"}, "abc", 0));
    TouchTap::addRows(">", keysFrom({">"}, "abc", 2));
    TouchTap::addRows("<<", keysFrom({"<<"}, "abc", 0));
    TouchTap::addRows(">>", keysFrom({">>"}, "abc", 3));
}

void tst_VNTerminalTouch::keys()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(QStringList, taps);
    QFETCH(QString, line);
    QFETCH(int, cursor);

    QVERIFY(createTerminal());
    lineEdit()->setText("abc");
    // setText leaves the cursor at the end. Placing it after the "a" gives BS a character to
    // remove on its left and DL one on its right.
    lineEdit()->setCursorPosition(1);
    for (const QString &key : taps)
        QVERIFY2(tap(input, key), qPrintable(key));
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(lineEdit()->cursorPosition(), cursor);
    // Tapping a key must not take the focus from the line.
    QVERIFY(lineEdit()->hasFocus());
}

void tst_VNTerminalTouch::enter_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    TouchTap::addRows("runs the line", [](QTestData &) {});
}

void tst_VNTerminalTouch::enter()
{
    QFETCH(TouchTap::Input, input);

    QVERIFY(createTerminal());
    for (const QString &key : QStringList{"e", "c", "h", "o", " ", "t", "o", "u", "c", "h", "e", "d"})
        QVERIFY2(tap(input, key), qPrintable(key));
    QVERIFY(tap(input, "Enter"));
    QCOMPARE(page(), QString("output"));
    // Compared at once, without waiting, so the command's output has to be in the view when the
    // tap returns. Only the first line is checked.
    QCOMPARE(view()->document()->firstBlock().text(), QString("touched"));
    QCOMPARE(historyList()->count(), 1);
    QCOMPARE(historyList()->item(0)->text(), QString("echo touched"));
}

void tst_VNTerminalTouch::buttons_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("page");

    auto buttons = [](QStringList taps, QString mode, QString page) {
        return [=](QTestData &row) { row << taps << mode << page; };
    };
    TouchTap::addRows("mode", buttons({"pushButton_2"}, "file mode", "keyboard"));
    TouchTap::addRows("mode twice", buttons({"pushButton_2", "pushButton_2"}, "direct mode", "keyboard"));
    TouchTap::addRows("output", buttons({"pushButton_4"}, "direct mode", "output"));
    TouchTap::addRows("history", buttons({"pushButton_3"}, "direct mode", "history"));
    // The keyboard is the starting page, so the row leaves it first; otherwise it would pass
    // without the button doing anything.
    TouchTap::addRows("keyboard", buttons({"pushButton_3", "pushButton"}, "direct mode", "keyboard"));
}

void tst_VNTerminalTouch::buttons()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(QStringList, taps);
    QFETCH(QString, mode);
    QFETCH(QString, page);

    QVERIFY(createTerminal());
    for (const QString &button : taps)
        QVERIFY2(tap(input, button), qPrintable(button));
    QCOMPARE(form<QPushButton>("pushButton_2")->text(), mode);
    // The fetched variable hides the method of the same name, hence this->.
    QCOMPARE(this->page(), page);
}

void tst_VNTerminalTouch::historyRow_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("line");

    TouchTap::addRows("first", [](QTestData &row) { row << 0 << "echo one"; });
    TouchTap::addRows("second", [](QTestData &row) { row << 1 << "echo two"; });
}

void tst_VNTerminalTouch::historyRow()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(int, row);
    QFETCH(QString, line);

    QVERIFY(createTerminal());
    for (const QString &entered : QStringList{"echo one", "echo two"}) {
        lineEdit()->setText(entered);
        QVERIFY(tap(input, "Enter"));
        // Enter leaves the output page showing, where target() finds no visible Enter key, so the
        // keyboard must return before the next round.
        QVERIFY(tap(input, "pushButton"));
    }
    // A text found in neither row, so the final comparison holds only if the tap replaced it.
    lineEdit()->setText("typed");
    QVERIFY(tap(input, "pushButton_3"));
    QListWidget *rows = historyList();
    // visualItemRect is in viewport coordinates, so the tap goes to the viewport and not to the
    // list itself.
    QVERIFY(TouchTap::tap(input, rows->viewport(), rows->visualItemRect(rows->item(row)).center()));
    QCOMPARE(lineEdit()->text(), line);
    QCOMPARE(page(), QString("history"));
}

// Where in the output view, as fractions of its size, and what the tap does to a
// long output: the scroll position it leaves, from the middle, and the text size.
void tst_VNTerminalTouch::outputZones_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    QTest::addColumn<QPointF>("where");
    QTest::addColumn<int>("scroll"); // -1 up, 1 down, 0 the top line kept
    QTest::addColumn<int>("pixelSize");

    auto zone = [](QPointF where, int scroll, int pixelSize) {
        return [=](QTestData &row) { row << where << scroll << pixelSize; };
    };
    // The paging rows tap at heights that would zoom the opposite way in the middle, showing that
    // the side decides first. They keep the 40 pixel text, which the zoom rows change by 10.
    TouchTap::addRows("left third pages up", zone({0.1, 0.9}, -1, 40));
    TouchTap::addRows("right third pages down", zone({0.9, 0.1}, 1, 40));
    TouchTap::addRows("upper middle zooms in", zone({0.5, 0.25}, 0, 50));
    TouchTap::addRows("lower middle zooms out", zone({0.5, 0.75}, 0, 30));
}

void tst_VNTerminalTouch::outputZones()
{
    QFETCH(TouchTap::Input, input);
    QFETCH(QPointF, where);
    QFETCH(int, scroll);
    QFETCH(int, pixelSize);

    QVERIFY(createTerminal());
    QVERIFY(tap(input, "pushButton_4"));
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QString("line %1\n").arg(i);
    view()->setPlainText(text);
    QScrollBar *bar = view()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // Starting halfway leaves room to scroll both ways. An unmoved bar counts as 0 and fails both
    // paging rows.
    const int middle = bar->maximum() / 2;
    bar->setValue(middle);
    const int topLine = view()->cursorForPosition(QPoint(0, 0)).blockNumber();

    QWidget *viewport = view()->viewport();
    // Fractions keep the zones independent of the window's size: in a 300 by 400 viewport, {0.5,
    // 0.25} becomes (150, 100).
    const QPoint pos(int(where.x() * viewport->width()), int(where.y() * viewport->height()));
    QVERIFY(TouchTap::tap(input, viewport, pos));
    // Zoom: the line at the top, cut or not, is the whole first line.
    if (scroll == 0)
        QCOMPARE(view()->cursorForPosition(QPoint(0, 1)).blockNumber(), topLine);
    else
        QCOMPARE(bar->value() > middle ? 1 : bar->value() < middle ? -1 : 0, scroll);
    QCOMPARE(view()->font().pixelSize(), pixelSize);
}

void tst_VNTerminalTouch::exitKey_data()
{
    QTest::addColumn<TouchTap::Input>("input");
    TouchTap::addRows("ends the event loop", [](QTestData &) {});
}

void tst_VNTerminalTouch::exitKey()
{
    QFETCH(TouchTap::Input, input);

    QVERIFY(createTerminal());
    // The tap is passed as a callback for endsEventLoop to run, and its own result is dropped, so
    // the verdict rests on endsEventLoop alone.
    QVERIFY(TouchTap::endsEventLoop([&] { tap(input, "Exit"); }));
}

QTEST_MAIN(tst_VNTerminalTouch)
#include "tst_vnterminal_touch.moc"
