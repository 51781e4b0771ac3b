#include "vnterminal.h"

#include "programstart.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    ProgramStart::prepare();
    QApplication app(argc, argv);
    VNTerminal terminal;
    terminal.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    terminal.setWindowState(Qt::WindowFullScreen);
    // The keys are fitted right after the show. A window manager makes the window
    // full-screen only a moment later, so it starts at the screen's size already.
    terminal.setGeometry(QGuiApplication::primaryScreen()->geometry());
    terminal.show();
    terminal.adjustkeysize();
    return app.exec();
}
