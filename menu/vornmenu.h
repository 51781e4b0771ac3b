#ifndef VORNMENU_H
#define VORNMENU_H

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QTimer;
class Ui_VornMenu;

// The chooser: a full-screen list of the items named on the command line. A tap
// on a row writes its label to standard output and ends the program; so do the
// emergency exit ("EXIT") and the auto-selection (a preset text).
class VornMenu : public QMainWindow
{
    Q_OBJECT

public:
    explicit VornMenu(QWidget *parent = nullptr);
    ~VornMenu() override;

    // The window as the program shows it: the environment's settings, the command
    // line as main() receives it, full-screen, the information area's height. The
    // auto-selection is left to the caller, which a measuring tool never starts.
    void start(const QStringList &arguments);
    // The sleep time and the two font sizes from the environment, as the program
    // starts with them; vornmenuMode is read by the constructor.
    void readEnvironment();
    void initTimer(const QString &sleepAfter);
    void timerStart();
    void timerStop();
    void initAutoSelectionTimer();
    // The command line as main() receives it, element 0 being the program.
    void addArguments(const QStringList &arguments);
    void setArgToList(const QString &argument);
    void procDashArgument(const QString &argument);
    void setTextEditHeight();
    void setFontsize(const QString &size);
    void setMenuBarFontsize(const QString &size);

private slots:
    void on_listWidget_clicked(const QModelIndex &index);
    void exitNow();
    void scrolldown();
    void scrolltobottom();
    void scrollup();
    void scrolltotop();
    void suspend();
    void makescreenshot();
    void autoselect();
    void on_pushButton_scrooltotop_clicked();
    void on_pushButton_scrollup_clicked();
    void on_pushButton_scrolldown_clicked();
    void on_PushButton_scrolltobottom_clicked();

private:
    void answer(const QString &record);

    QTimer *sleepTimer;
    QTimer *autoSelectionTimer;
    bool sleepEnabled = false;
    int fontsize = 0;
    int infolines;
    Ui_VornMenu *ui;
    QString autoselectoption;
    int autoselectafter;
    bool answered = false;
    // The icons rows have asked for, by name: each picture is decoded once however
    // many rows show it.
    QHash<QString, QIcon> rowIcons;
};

#endif
