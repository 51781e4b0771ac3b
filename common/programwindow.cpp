#include "programwindow.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

Qt::WindowFlags ProgramWindow::flags()
{
    return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

void ProgramWindow::show(QWidget *window, const std::function<void()> &setUp)
{
    window->setWindowFlags(flags());
    // Before the state: on a window not yet made, setGeometry() clears it.
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    window->setWindowState(Qt::WindowFullScreen);
    if (setUp) {
        // Style sheets give their fonts and margins when a widget is polished.
        window->ensurePolished();
        layOut(window);
        setUp();
    }
    window->show();
}

namespace {

// Forgets what a layout and everything in it knew of its items' sizes.
void invalidateAll(QLayoutItem *item)
{
    item->invalidate();
    // Not count(): a main window's layout does not know it.
    if (QLayout *layout = item->layout()) {
        for (int i = 0; QLayoutItem *child = layout->itemAt(i); ++i)
            invalidateAll(child);
    }
}

} // namespace

// A widget not yet shown tells no layout that its size or font changed, so every
// layout forgets first; then each is done from the window down, so that a parent
// places its children before they place theirs.
void ProgramWindow::layOut(QWidget *window)
{
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (QLayout *layout = widget->layout())
            invalidateAll(layout);
    }
    for (QWidget *widget : widgets) {
        if (QLayout *layout = widget->layout())
            layout->activate();
    }
}
