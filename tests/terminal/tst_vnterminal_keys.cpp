// The terminal's keys in process: the key class, the key grid, the fitting of the
// key fonts, typing, CAPS and the editing keys.
#include "terminaltest.h"

#include "button.h"
#include "keyfitting.h"

#include <QtTest>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The first of 10, 15, 20 ... pixels at which the label is at least 0.7 of `width`.
int smallestFilling(int width, const QString &label = "M")
{
    QFont font;
    int size = 10;
    for (;; size += 5) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(label) >= 0.7 * width)
            return size;
    }
}

} // namespace

class tst_VNTerminalKeys : public TerminalTest
{
    Q_OBJECT

private slots:
    void cleanup() { destroyTerminal(); }

    void grid_data();
    void grid();
    void emptyCells();
    void keyOrder();
    void button();
    void keyFitting_data();
    void keyFitting();
    void functionKeyFitting();
    void functionKeyGrowth_data();
    void functionKeyGrowth();
    void fittingEnds_data();
    void fittingEnds();
    void typing_data();
    void typing();
    void capsLock();
    void editing_data();
    void editing();

private:
    void compareLabels(const char *const picture[5][13]) const;
    static void startAtSmallestFont(Button &key, int width);
};

// Every cell of the grid shows the label of the picture, empty cells included.
void tst_VNTerminalKeys::compareLabels(const char *const picture[5][13]) const
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 13; ++column) {
            const QToolButton *cell = keyAt(row, column);
            QCOMPARE(cell ? cell->text() : QString(), QString(picture[row][column]));
        }
    }
}

void tst_VNTerminalKeys::grid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("columnSpan");

    int index = 0;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 13; ++column) {
            const QString label = QLatin1String(unshiftedKeyboard[row][column]);
            if (!label.isEmpty() && !functionKeyLabels.contains(label))
                QTest::addRow("key %d", index++) << label << row << column << 1;
        }
    }
    QTest::newRow("top left is the grave accent") << "`" << 0 << 0 << 1;
    QTest::newRow("row 1 ends with the backslash") << "\\" << 1 << 12 << 1;
    QTest::newRow("space bar, one cell") << " " << 3 << 11 << 1;
    QTest::newRow("BS") << "BS" << 2 << 12 << 1;
    QTest::newRow("CA") << "CA" << 4 << 3 << 1;
    QTest::newRow("DL") << "DL" << 2 << 0 << 1;
    QTest::newRow("CAPS") << "CAPS" << 3 << 0 << 1;
    QTest::newRow("Enter") << "Enter" << 4 << 11 << 2;
    QTest::newRow("Exit") << "Exit" << 4 << 0 << 2;
    QTest::newRow("<") << "<" << 4 << 8 << 1;
    QTest::newRow(">") << ">" << 4 << 9 << 1;
    QTest::newRow("<<") << "<<" << 4 << 7 << 1;
    QTest::newRow(">>") << ">>" << 4 << 10 << 1;
}

void tst_VNTerminalKeys::grid()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, columnSpan);

    QVERIFY(createTerminal());
    QGridLayout *grid = form<QGridLayout>("gridLayout");
    QToolButton *key = keyAt(row, column);
    QVERIFY(key);
    QCOMPARE(key->text(), text);
    int r, c, rowSpan, colSpan;
    grid->getItemPosition(grid->indexOf(key), &r, &c, &rowSpan, &colSpan);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rowSpan, 1);
    QCOMPARE(colSpan, columnSpan);
    QCOMPARE(grid->itemAtPosition(row, column)->alignment(), Qt::Alignment());
}

// The keys are the panel's children in the order the grid takes them: the
// character keys by index, then the function keys in the order they are placed.
void tst_VNTerminalKeys::keyOrder()
{
    QVERIFY(createTerminal());
    QStringList expected;
    for (const QChar c : lowerKeys)
        expected << QString(c);
    expected << "BS" << "DL" << "CA" << "CAPS" << "Exit" << "<<" << "<" << ">" << ">>" << "Enter";
    QStringList children;
    const auto keys = m_terminal->findChild<QFrame *>("frame")->findChildren<QToolButton *>(
            QString(), Qt::FindDirectChildrenOnly);
    for (const QToolButton *key : keys)
        children << key->text();
    QCOMPARE(children, expected);
}

void tst_VNTerminalKeys::emptyCells()
{
    QVERIFY(createTerminal());
    QGridLayout *grid = form<QGridLayout>("gridLayout");
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 13);
    QCOMPARE(grid->count(), 58);
    for (const QPoint &cell : { QPoint(12, 3), QPoint(2, 4), QPoint(4, 4), QPoint(5, 4), QPoint(6, 4) })
        QVERIFY2(!grid->itemAtPosition(cell.y(), cell.x()), qPrintable(QString("row %1 column %2").arg(cell.y()).arg(cell.x())));
    QCOMPARE(grid->sizeConstraint(), QLayout::SetFixedSize);
    // The keys fill the panel all the same: they expand from their tiny hint.
    QVERIFY(key("`")->width() > 20);
    QVERIFY(key("`")->height() > 20);
}

void tst_VNTerminalKeys::button()
{
    Button styled("W", keyStyle);
    QCOMPARE(styled.text(), QString("W"));
    QCOMPARE(styled.styleSheet(), keyStyle);
    QCOMPARE(styled.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(styled.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(styled.sizeHint(), QSize(10, 10));

    Button plain("a much longer label than ten pixels", QString());
    QFont big;
    big.setPixelSize(200);
    plain.setFont(big);
    QVERIFY(plain.styleSheet().isEmpty());
    QCOMPARE(plain.sizeHint(), QSize(10, 10));
}

void tst_VNTerminalKeys::keyFitting_data()
{
    QTest::addColumn<QSize>("keySize");

    QTest::newRow("wider than tall, height 64") << QSize(80, 64);
    QTest::newRow("wider than tall, height 50") << QSize(60, 50);
    QTest::newRow("square takes the height rule") << QSize(64, 64);
    QTest::newRow("taller than wide") << QSize(37, 124);
    QTest::newRow("narrow and tall") << QSize(20, 124);
    QTest::newRow("large and tall") << QSize(300, 900);
    QTest::newRow("zero width") << QSize(0, 50);
}

// Whether every label lies inside its key's border with a margin at `pixelSize`.
static bool labelsFit(QToolButton *key, int pixelSize, const QStringList &labels)
{
    QFont font = key->font();
    font.setPixelSize(pixelSize);
    const QRect room = key->rect().adjusted(8, 8, -8, -8);
    for (const QString &label : labels) {
        const QFontMetrics metrics(font);
        // Centred as the style centres a label's line.
        const QPoint origin(key->width() / 2 - metrics.horizontalAdvance(label) / 2,
                            key->height() / 2 - metrics.height() / 2 + metrics.ascent());
        // Smoothing draws a pixel beyond the outlines.
        const QRect ink = metrics.tightBoundingRect(label).translated(origin).adjusted(-1, -1, 1, 1);
        if (!ink.isEmpty() && !room.contains(ink))
            return false;
    }
    return true;
}

// The top-left key decides the rule and the key at row 2, column 10 gives the font
// (and, for wide keys, the height): the expected size, unless a key's character of
// either case would then touch its border. Then it is the largest size at which all
// fit, never under 12 pixels.
void tst_VNTerminalKeys::keyFitting()
{
    QFETCH(QSize, keySize);

    QVERIFY(createTerminal(false));
    for (QToolButton *characterKey : characterKeys())
        characterKey->resize(keySize);
    m_terminal->adjustkeysize();

    // Where CAPS had to widen its column the grid has placed the keys anew.
    const QToolButton *first = key("`");
    const int expected = first->height() > first->width() ? smallestFilling(first->width())
                                                          : int(0.7 * key(";")->height());
    const QList<QToolButton *> keys = characterKeys();
    const int size = keys.first()->font().pixelSize();
    for (QToolButton *characterKey : keys)
        QCOMPARE(characterKey->font().pixelSize(), size);
    QVERIFY(size <= qMax(expected, 12));
    QVERIFY(size >= 12);
    const auto allFit = [&](int pixelSize) {
        for (int i = 0; i < keys.size(); ++i) {
            if (!labelsFit(keys.at(i), pixelSize, {lowerKeys.mid(i, 1), upperKeys.mid(i, 1)}))
                return false;
        }
        return true;
    };
    if (size < expected) {
        QVERIFY(!allFit(size + 1));
        QVERIFY(size == 12 || allFit(size));
    } else {
        QCOMPARE(size, qMax(expected, 12));
    }
    QCOMPARE(m_terminal->focusWidget(), static_cast<QWidget *>(lineEdit()));
}

// On the device's screen each function key ends with the first of 10, 15, 20 ...
// at which its label is at least 0.7 of its width, spans included, unless its label
// would then touch the border: then with the largest size that fits.
void tst_VNTerminalKeys::functionKeyFitting()
{
    QVERIFY(createTerminal());
    QVERIFY(key("`")->height() > key("`")->width());
    for (const QString &label : functionKeyLabels) {
        QToolButton *functionKey = key(label);
        const int size = functionKey->font().pixelSize();
        const int grown = smallestFilling(functionKey->width(), label);
        QVERIFY2(labelsFit(functionKey, size, {label}), qPrintable(label));
        if (size < grown)
            QVERIFY2(!labelsFit(functionKey, size + 1, {label}), qPrintable(label));
        else
            QCOMPARE(size, grown);
    }
    QVERIFY(key("Exit")->width() > 2 * key("5")->width());
    QVERIFY(key("Enter")->width() > 2 * key("5")->width());
    // CAPS has room for its label at the least size.
    QVERIFY(key("CAPS")->font().pixelSize() >= 12);
}

// A loose function key of the given width, at 10 pixels, before any fitting.
void tst_VNTerminalKeys::startAtSmallestFont(Button &key, int width)
{
    QFont font;
    font.setPixelSize(10);
    key.setFont(font);
    key.resize(width, 50);
}

void tst_VNTerminalKeys::functionKeyGrowth_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");

    QTest::newRow("fills at the start") << "CAPS" << 20;
    QTest::newRow("one step") << "BS" << 22;
    QTest::newRow("single character") << "<" << 37;
    QTest::newRow("two cells") << "Enter" << 80;
    QTest::newRow("large") << "Exit" << 700;
    QTest::newRow("very large") << ">>" << 1500;
}

// Whatever the width, a function key ends with the first of 10, 15, 20 ... at which
// its label is at least 0.7 of the key's width.
void tst_VNTerminalKeys::functionKeyGrowth()
{
    QFETCH(QString, label);
    QFETCH(int, width);

    Button key(label, functionKeyStyle);
    startAtSmallestFont(key, width);
    QFont font = key.font();
    KeyFitting::growFontToWidth(&key, font, label);
    QCOMPARE(key.font().pixelSize(), smallestFilling(width, label));
}

void tst_VNTerminalKeys::fittingEnds_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");

    QTest::newRow("empty label") << QString() << 100;
    // Far past the largest size the toolkit draws: the label stops growing.
    QTest::newRow("wider than any font") << "M" << 16000000;
    QTest::newRow("zero width") << "BS" << 0;
}

// A key whose label can never fill 0.7 of its width must not hang the fitting.
void tst_VNTerminalKeys::fittingEnds()
{
    QFETCH(QString, label);
    QFETCH(int, width);

    Button key(label, functionKeyStyle);
    startAtSmallestFont(key, width);
    QCOMPARE(key.width(), width);
    QFont font = key.font();
    KeyFitting::growFontToWidth(&key, font, label);
    QVERIFY(QFontMetrics(key.font()).horizontalAdvance(label) < 0.7 * width || width == 0);
    if (width == 0)
        QCOMPARE(key.font().pixelSize(), 10);
    else
        QVERIFY(key.font().pixelSize() > 10);
}

void tst_VNTerminalKeys::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("q 1 backslash space") << "q 1 \\ space" << "q1\\ ";
    QTest::newRow("every unshifted key") << keyWords(lowerKeys) << lowerKeys;
    QTest::newRow("every shifted key") << "CAPS " + keyWords(lowerKeys) << upperKeys;
    QTest::newRow("ampersand, !, bar, double quote, space") << "CAPS 7 1 \\ ' space" << "&!|\" ";
    QTest::newRow("typing leaves CAPS on") << "CAPS q w e" << "QWE";
    QTest::newRow("a second CAPS restores") << "CAPS 7 CAPS 7" << "&7";
}

void tst_VNTerminalKeys::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    QVERIFY(createTerminal());
    tapKeys(keys);
    QCOMPARE(lineEdit()->text(), expected);
    QCOMPARE(lineEdit()->cursorPosition(), expected.length());
    QCOMPARE(m_terminal->focusWidget(), static_cast<QWidget *>(lineEdit()));
}

void tst_VNTerminalKeys::capsLock()
{
    QVERIFY(createTerminal());
    const int sizeBefore = key("`")->font().pixelSize();
    tapKeys("CAPS");
    compareLabels(shiftedKeyboard);
    QCOMPARE(key("CAPS")->text(), QString("CAPS"));
    QVERIFY(lineEdit()->text().isEmpty());
    QCOMPARE(key("`")->font().pixelSize(), sizeBefore);

    tapKeys("CAPS");
    compareLabels(unshiftedKeyboard);
    QVERIFY(lineEdit()->text().isEmpty());
}

void tst_VNTerminalKeys::editing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");
    QTest::addColumn<QString>("focus");

    // The selection, where there is one, starts at the cursor.
    QTest::newRow("DL after a") << "abc" << 1 << 0 << "DL" << "ac" << 1 << "lineEdit";
    QTest::newRow("BS after a") << "abc" << 1 << 0 << "BS" << "bc" << 0 << "lineEdit";
    QTest::newRow("<< then a key inserts at the start") << "abc" << 2 << 0 << "<< p" << "pabc" << 1 << "lineEdit";
    QTest::newRow(">> then a key appends") << "abc" << 0 << 0 << ">> p" << "abcp" << 4 << "lineEdit";
    QTest::newRow("< one left") << "abc" << 2 << 0 << "<" << "abc" << 1 << "lineEdit";
    QTest::newRow("> one right") << "abc" << 1 << 0 << ">" << "abc" << 2 << "lineEdit";
    QTest::newRow("start edge") << "abc" << 0 << 0 << "BS < <<" << "abc" << 0 << "lineEdit";
    QTest::newRow("end edge") << "abc" << 3 << 0 << "DL > >>" << "abc" << 3 << "lineEdit";
    QTest::newRow("CA on an empty line") << "" << 0 << 0 << "keyboard CA" << "" << 0 << "lineEdit";
    QTest::newRow("CA") << "abc" << 1 << 0 << "CA" << "" << 0 << "lineEdit";
    QTest::newRow("selection typed over") << "abcdef" << 1 << 3 << "p" << "apef" << 2 << "lineEdit";
    QTest::newRow("selection removed by BS") << "abcdef" << 1 << 3 << "BS" << "aef" << 1 << "lineEdit";
    QTest::newRow("selection removed by DL") << "abcdef" << 1 << 3 << "DL" << "aef" << 1 << "lineEdit";
    QTest::newRow("arrow clears the selection") << "abcdef" << 1 << 3 << "> p" << "abcdepf" << 6 << "lineEdit";
    QTest::newRow("BS leaves the focus on the button") << "abc" << 3 << 0 << "keyboard BS" << "ab" << 2 << "pushButton";
    QTest::newRow("DL leaves the focus on the button") << "abc" << 0 << 0 << "keyboard DL" << "bc" << 0 << "pushButton";
    QTest::newRow("CAPS leaves the focus on the button") << "abc" << 0 << 0 << "keyboard CAPS" << "abc" << 0 << "pushButton";
    QTest::newRow("a key brings the focus back") << "abc" << 3 << 0 << "keyboard p" << "abcp" << 4 << "lineEdit";
    QTest::newRow("an arrow brings the focus back") << "abc" << 3 << 0 << "keyboard <" << "abc" << 2 << "lineEdit";
    QTest::newRow("CA brings the focus back") << "abc" << 3 << 0 << "keyboard CA" << "" << 0 << "lineEdit";
}

void tst_VNTerminalKeys::editing()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    QFETCH(QString, focus);

    QVERIFY(createTerminal());
    lineEdit()->setText(text);
    if (selectionLength > 0)
        lineEdit()->setSelection(cursor, selectionLength);
    else
        lineEdit()->setCursorPosition(cursor);
    tapKeys(keys);
    QCOMPARE(lineEdit()->text(), expected);
    QCOMPARE(lineEdit()->cursorPosition(), expectedCursor);
    QCOMPARE(m_terminal->focusWidget()->objectName(), focus);
    QVERIFY(keyboard()->isVisible());
}

QTEST_MAIN(tst_VNTerminalKeys)
#include "tst_vnterminal_keys.moc"
