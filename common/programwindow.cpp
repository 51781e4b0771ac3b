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
    window->setWindowState(Qt::WindowFullScreen);
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
    window->show();
}
