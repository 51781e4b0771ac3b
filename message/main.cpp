#include "vornmessage.h"

#include "programstart.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    ProgramStart::prepare();
    QApplication app(argc, argv);
    VornMessage message;
    message.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    message.setWindowState(Qt::WindowFullScreen);
    message.showArguments(QCoreApplication::arguments());
    // The window system applies the full-screen state only after show() has returned,
    // and adjustfontsize() measures the view: give the window the screen's size now.
    message.setGeometry(message.screen()->geometry());
    message.show();
    message.adjustfontsize();
    return app.exec();
}
