#include "vornmenu.h"

#include "programstart.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    ProgramStart::prepare();
    QApplication app(argc, argv);
    VornMenu menu;
    menu.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    menu.setWindowState(Qt::WindowFullScreen);

    menu.initTimer(qEnvironmentVariable("vornmenuSleepAfter"));
    const QString fontsize = qEnvironmentVariable("vornmenuFontsize");
    menu.setFontsize(fontsize.isEmpty() ? QString("44") : fontsize);
    const QString menuBarFontsize = qEnvironmentVariable("vornmenuMenuBarFontsize");
    menu.setMenuBarFontsize(menuBarFontsize.isEmpty() ? QString("50") : menuBarFontsize);

    menu.addArguments(QCoreApplication::arguments());

    // show() returns before the window system applies the full-screen state; sizing
    // the window to the screen first lets the next step measure its real height.
    menu.setGeometry(QGuiApplication::primaryScreen()->geometry());
    menu.show();
    menu.setTextEditHeight();
    menu.initAutoSelectionTimer();
    return app.exec();
}
