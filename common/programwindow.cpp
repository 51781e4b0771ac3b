#include "programwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

Qt::WindowFlags ProgramWindow::flags()
{
    return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

void ProgramWindow::show(QWidget *window)
{
    window->setWindowFlags(flags());
    // Before the state: on a window not yet made, setGeometry() clears it.
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    window->setWindowState(Qt::WindowFullScreen);
    window->show();
}
