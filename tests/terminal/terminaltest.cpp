/*
 * Gives the terminal tests one window at a time, held in m_terminal, and ways to reach it as a
 * user does. Keys are found by position: a label is looked up in the unshifted keyboard table, and
 * the same row and column in the window's grid layout give the button to click. The other helpers
 * find form widgets by object name, so createTerminal() has to come before them.
 */
#include "terminaltest.h"

#include "mytextedit.h"
#include "processtable.h"
#include "vnterminal.h"

#include <QtTest>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

#include <unistd.h>

// 13 + 13 + 11 + 11 characters, row by row, the space last. Index 1 is "1" here and "!" in the
// shifted string.
const QString lowerKeys = QString("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./ ");
const QString upperKeys = QString("~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>? ");
const QString keyStyle = "color: black; background-color:'black'C2C2C2; border: 4px solid black; "
                         "border-radius: 20px; ";
const QString functionKeyStyle = "color: black; background-color:#B2B2B2; border: 4px solid black; "
                                 "border-radius: 20px; ";
// "<" and ">" are cursor keys here, but the shifted keyboard also has them as characters, so this
// list separates the two kinds only for unshifted labels.
const QStringList functionKeyLabels = { "BS", "CA", "DL", "CAPS", "Enter", "Exit", "<", ">", "<<", ">>" };

const char *const unshiftedKeyboard[5][13] = {
    { "`",    "1",    "2", "3",  "4", "5", "6", "7",  "8", "9", "0",  "-",     "="     },
    { "q",    "w",    "e", "r",  "t", "y", "u", "i",  "o", "p", "[",  "]",     "\\"    },
    { "DL",   "a",    "s", "d",  "f", "g", "h", "j",  "k", "l", ";",  "'",     "BS"    },
    { "CAPS", "z",    "x", "c",  "v", "b", "n", "m",  ",", ".", "/",  " ",     ""      },
    { "Exit", "Exit", "",  "CA", "",  "",  "",  "<<", "<", ">", ">>", "Enter", "Enter" },
};

// "&&" is how Qt button text writes a single "&", which alone would mark a shortcut letter. The
// key string above therefore has one "&" where this table has two.
const char *const shiftedKeyboard[5][13] = {
    { "~",    "!",    "@", "#",  "$", "%", "^", "&&", "*", "(", ")",  "_",     "+"     },
    { "Q",    "W",    "E", "R",  "T", "Y", "U", "I",  "O", "P", "{",  "}",     "|"     },
    { "DL",   "A",    "S", "D",  "F", "G", "H", "J",  "K", "L", ":",  "\"",    "BS"    },
    { "CAPS", "Z",    "X", "C",  "V", "B", "N", "M",  "<", ">", "?",  " ",     ""      },
    { "Exit", "Exit", "",  "CA", "",  "",  "",  "<<", "<", ">", ">>", "Enter", "Enter" },
};

QStringList paragraphs(const QTextEdit *view)
{
    QStringList texts;
    // Empty paragraphs count too: an empty document still has one block and gives one empty
    // string.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

QList<qint64> childProcesses()
{
    return ProcessTable::childrenOf(getpid());
}

QString keyWords(const QString &characters)
{
    QStringList words;
    // "ls a" becomes "l s space a". The space needs a word because tapKeys() splits at spaces. An
    // upper-case letter matches no unshifted label and makes tapKeys() fail.
    for (const QChar c : characters)
        words << (c == ' ' ? QString("space") : QString(c));
    return words.join(' ');
}

void TerminalTest::destroyTerminal()
{
    delete m_terminal;
    m_terminal = nullptr;
    // The check follows the delete, so a child that outlives the window fails the test.
    QCOMPARE(childProcesses(), QList<qint64>());
}

// The window as main() builds it, at the device's size.
VNTerminal *TerminalTest::createTerminal(bool fitKeys)
{
    delete m_terminal;
    m_terminal = new VNTerminal;
    m_terminal->resize(600, 800);
    m_terminal->show();
    // On failure m_terminal still holds the window, so destroyTerminal() or the next call deletes
    // it.
    if (!QTest::qWaitForWindowExposed(m_terminal))
        return nullptr;
    if (fitKeys)
        m_terminal->adjustkeysize();
    return m_terminal;
}

QToolButton *TerminalTest::keyAt(int row, int column) const
{
    // A button that spans several cells is returned for each of them, so both "Enter" cells lead
    // to the same key. A cell without an item gives null.
    QLayoutItem *item = form<QGridLayout>("gridLayout")->itemAtPosition(row, column);
    return item ? qobject_cast<QToolButton *>(item->widget()) : nullptr;
}

QToolButton *TerminalTest::key(const QString &label) const
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 13; ++column) {
            // The first match wins: "Enter" is found at row 4, column 11, and "BS" at row 2,
            // column 12.
            if (label == QLatin1String(unshiftedKeyboard[row][column]))
                return keyAt(row, column);
        }
    }
    return nullptr;
}

QList<QToolButton *> TerminalTest::characterKeys() const
{
    QList<QToolButton *> keys;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 13; ++column) {
            const QString label = QLatin1String(unshiftedKeyboard[row][column]);
            // What remains lines up with the key strings: "a", at row 2, column 1, comes after two
            // rows of 13 and gets index 26, as in lowerKeys.
            if (!label.isEmpty() && !functionKeyLabels.contains(label))
                keys << keyAt(row, column);
        }
    }
    return keys;
}

void TerminalTest::tapKeys(const QString &keys)
{
    const QStringList words = keys.split(' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        QWidget *target = nullptr;
        if (word == "keyboard")
            target = form<QPushButton>("pushButton");
        else
            target = key(word == "space" ? QString(" ") : word);
        // A failure returns from this helper only: the remaining words are not tapped, but the
        // calling test goes on unless it checks for the failure itself.
        QVERIFY2(target, qPrintable(word));
        QTest::mouseClick(target, Qt::LeftButton);
    }
}

void TerminalTest::enterLine(const QString &line)
{
    // The text is set directly, replacing what was there, so a line may hold characters that have
    // no unshifted key.
    lineEdit()->setText(line);
    QTest::mouseClick(key("Enter"), Qt::LeftButton);
}

void TerminalTest::switchMode()
{
    QTest::mouseClick(form<QPushButton>("pushButton_2"), Qt::LeftButton);
}

QLineEdit *TerminalTest::lineEdit() const
{
    return form<QLineEdit>("lineEdit");
}

MyTextEdit *TerminalTest::view() const
{
    return form<MyTextEdit>("textEdit");
}

QListWidget *TerminalTest::historyList() const
{
    return form<QListWidget>("listWidget");
}

QFrame *TerminalTest::keyboard() const
{
    return form<QFrame>("frame");
}

QStringList TerminalTest::historyRows() const
{
    QStringList rows;
    for (int row = 0; row < historyList()->count(); ++row)
        rows << historyList()->item(row)->text();
    return rows;
}
