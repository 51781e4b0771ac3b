#ifndef TERMINALTEST_H
#define TERMINALTEST_H

#include "vnterminal.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class MyTextEdit;
class QFrame;
class QLineEdit;
class QListWidget;
class QTextEdit;
class QToolButton;

// The terminal's key strings: character i of each belongs to key i.
extern const QString lowerKeys;
extern const QString upperKeys;
extern const QString keyStyle;
extern const QString functionKeyStyle;
extern const QStringList functionKeyLabels;

// The keyboard as it looks, one label per cell, unshifted and with CAPS on. An
// empty string is an empty cell; "Exit" and "Enter" fill both cells they span.
extern const char *const unshiftedKeyboard[5][13];
extern const char *const shiftedKeyboard[5][13];

// The paragraphs of a text view's document.
QStringList paragraphs(const QTextEdit *view);

// The processes this test process has started and not yet reaped.
QList<qint64> childProcesses();

// What the in-process tests of the terminal window share: the window as main()
// builds it, its form widgets and keys, and tapping them.
class TerminalTest : public QObject
{
protected:
    // Deletes the window, if any, and checks that no child is left behind.
    void destroyTerminal();
    VNTerminal *createTerminal(bool fitKeys = true);

    QToolButton *keyAt(int row, int column) const;
    // The key whose unshifted label is `label` (a function key's label, or the one
    // character of a character key), found through the keyboard's picture.
    QToolButton *key(const QString &label) const;
    // The 48 character keys in reading order.
    QList<QToolButton *> characterKeys() const;
    // Taps keys named by space-separated words: a key's unshifted label, "space"
    // for the space bar, "keyboard" for the page button above the pages.
    void tapKeys(const QString &keys);
    void enterLine(const QString &line);
    // Clicks the mode button: direct mode to file mode, or back.
    void switchMode();

    template<typename T> T *form(const char *name) const;
    QLineEdit *lineEdit() const;
    MyTextEdit *view() const;
    QListWidget *historyList() const;
    QFrame *keyboard() const;
    QStringList historyRows() const;

    VNTerminal *m_terminal = nullptr;
};

template<typename T> T *TerminalTest::form(const char *name) const
{
    return m_terminal->findChild<T *>(name);
}

// The words for tapKeys() that name the keys of `characters`, unshifted.
QString keyWords(const QString &characters);

#endif
