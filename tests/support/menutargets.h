#ifndef MENUTARGETS_H
#define MENUTARGETS_H

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QListWidget;
class QMenu;
class QMenuBar;
class QMessageBox;
class VornMenu;

// Where the chooser's targets lie on the screen: its window built in this process,
// as the program's main() builds it, full-screen on the same screen, measured. The
// tap-point tool prints these places and the real-window tests tap and grab them.
class MenuTargets
{
public:
    explicit MenuTargets(VornMenu *menu) : m_menu(menu) {}

    // Waits until the window covers the screen and its rows lie below the
    // information text; false, saying why, when that does not happen.
    bool waitForLayout(QString *error);

    QListWidget *list() const;
    QMenuBar *bar() const;
    // The rows whose centre is in view.
    QList<int> rowsInView() const;
    // A row, in the list's viewport.
    QRect row(int index) const;
    QPoint optionsTitle() const;

    // Opens the Options menu as a tap on its title does, runs `measure` while it is
    // open and closes it; false, saying why, when it does not open.
    bool withOptions(const std::function<void(QMenu *)> &measure, QString *error);
    // Opens the emergency box, runs `measure` once the window manager has placed it
    // and it shows there, and closes it again with neither button.
    bool withBox(const std::function<void(QMessageBox *)> &measure, QString *error);

private:
    VornMenu *m_menu;
};

#endif
