/*
 * Runs a VornMenu inside the test process and turns places in it into Targets, each a screen
 * rectangle with the pixels expected there. The constructor starts the menu and waits for its
 * layout; after that MenuTargets finds the widgets and targetOf() captures them. The Options menu
 * and the box are measured in callbacks, while they are open.
 */
#include "menulayout.h"

#include "screenimage.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

bool Target::shown() const
{
    return ScreenImage::grab(area) == look;
}

Target targetOf(QWidget *widget, const QRect &rect)
{
    return { QRect(widget->mapToGlobal(rect.topLeft()), rect.size()),
             widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32) };
}

// modeSet is declared before menu, so the variable is set when the VornMenu is constructed. It is
// removed at the end, so programs started later do not inherit it.
MenuLayout::MenuLayout(const QStringList &arguments, const QByteArray &mode)
    : modeSet(qputenv("vornmenuMode", mode)), targets(&menu)
{
    menu.start(QStringList("vornmenu") + arguments);
    QString error;
    if (!targets.waitForLayout(&error))
        qWarning("the layout window: %s", qPrintable(error));
    qunsetenv("vornmenuMode");
}

QListWidget *MenuLayout::list() const
{
    return targets.list();
}

QMenuBar *MenuLayout::bar() const
{
    return targets.bar();
}

Target MenuLayout::row(int index) const
{
    return targetOf(list()->viewport(), targets.row(index));
}

QPoint MenuLayout::optionsTitle() const
{
    return targets.optionsTitle();
}

void MenuLayout::withOptions(const std::function<void(QMenu *)> &measure)
{
    QString error;
    if (!targets.withOptions(measure, &error))
        qWarning("%s", qPrintable(error));
}

// Stays a null Target if no entry has exactly this text.
Target MenuLayout::option(const QString &text)
{
    Target entry;
    withOptions([&](QMenu *options) {
        const auto actions = options->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                entry = targetOf(options, options->actionGeometry(action));
        }
    });
    return entry;
}

void MenuLayout::withBox(const std::function<void(QMessageBox *)> &measure)
{
    QString error;
    if (!targets.withBox(measure, &error))
        qWarning("%s", qPrintable(error));
}

QMap<QString, Target> MenuLayout::boxButtons()
{
    QMap<QString, Target> buttons;
    withBox([&](QMessageBox *box) {
        const auto boxButtons = box->buttons();
        for (QAbstractButton *b : boxButtons)
            buttons[b->text()] = targetOf(b, b->rect());
    });
    return buttons;
}
