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

void ProgramWindow::layOut(QWidget *window)
{
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // A layout done once already, at the form's size, would not be done again.
        if (QLayout *layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
}
