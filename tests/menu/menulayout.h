#ifndef MENULAYOUT_H
#define MENULAYOUT_H

#include "menutargets.h"
#include "vornmenu.h"

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <functional>

class QListWidget;
class QMenu;
class QMenuBar;
class QMessageBox;
class QWidget;

// A place on the screen and what must show there before a tap on it lands where
// it should.
struct Target
{
    QRect area;
    QImage look;

    QPoint centre() const { return area.center(); }
    bool isNull() const { return area.isNull(); }
    bool shown() const;
};

// What a widget of this process shows in a part of itself, and where that is.
Target targetOf(QWidget *widget, const QRect &rect);

// Where things lie on the screen (MenuTargets) and how they look there. The real
// program started with the same arguments looks the same.
class MenuLayout
{
public:
    explicit MenuLayout(const QStringList &arguments, const QByteArray &mode = QByteArray());

    QListWidget *list() const;
    QMenuBar *bar() const;
    Target row(int index) const;
    QPoint optionsTitle() const;

    // Opens the Options menu here, runs `measure` on it while it is open, closes it.
    void withOptions(const std::function<void(QMenu *)> &measure);
    // An entry of the Options menu, "&" included.
    Target option(const QString &text);
    // Opens the emergency box here, runs `measure` on it once the window manager has
    // placed it, and closes it again with neither button.
    void withBox(const std::function<void(QMessageBox *)> &measure);
    QMap<QString, Target> boxButtons();

    bool modeSet; // before the window: its constructor reads the mode
    VornMenu menu;
    MenuTargets targets;
};

#endif
