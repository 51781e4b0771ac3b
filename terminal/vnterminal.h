#ifndef VNTERMINAL_H
#define VNTERMINAL_H

#include <QMainWindow>
#include <QList>
#include <QModelIndex>
#include <QString>

class Button;
class LeftSessions;
class OutputPage;
class QToolButton;
class StopControl;
class Ui_VNTerminal;

// The terminal: a command line typed on an on-screen keyboard, run either directly
// as a program with arguments or through a one-line shell script, its output shown
// on a page of its own, and a history of the lines entered.
class VNTerminal : public QMainWindow
{
    Q_OBJECT

public:
    // The character keys; character i of each key string belongs to key i.
    static constexpr int keyCount = 48;
    // BS, CA, DL, CAPS, Enter, Exit and the four cursor keys.
    static constexpr int functionKeyCount = 10;

    explicit VNTerminal(QWidget *parent = nullptr);
    ~VNTerminal() override;

    // The window as the program shows it: full-screen, its keys fitted to the screen.
    void start();
    void adjustkeysize();

private slots:
    void digitClicked();
    void enter();
    void backspaceClicked();
    void delClicked();
    void setCase();
    void makescreenshot();
    void clearAll();
    void adjustfunctionkeysize(QToolButton *btn);
    void movecursorleft();
    void movecursorright();
    void movecursormaxleft();
    void movecursormaxright();
    void exitnow();
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void pageUp();
    void pageDown();
    void zoomin();
    void zoomout();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_listWidget_clicked(const QModelIndex &index);

private:
    Button *createButton(const QString &text, const QString &styleSheet, const char *member,
                         QWidget *parent = nullptr);
    void runCommand(const QString &program, const QStringList &arguments);
    void showOutputPage();
    // The function key whose tap calls `slot`.
    Button *functionKey(const char *slot) const;
    // What the mode button says in either mode.
    QString modeName(bool direct) const;

    Ui_VNTerminal *ui;
    QString lowerKeys;
    QString upperKeys;
    Button *keyButtons[keyCount];
    // In the order they are made: BS, CA, DL, CAPS, Enter, Exit, <, >, <<, >>.
    Button *functionKeys[functionKeyCount];
    bool upperCase;
    bool directMode;
    int timeout;
    StopControl *stopControl;
    OutputPage *outputPage;
    // What commands that ended left running; it ends with the terminal.
    LeftSessions *leftSessions;
};

#endif
