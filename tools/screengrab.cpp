// screengrab FILE: saves a picture of the whole screen as PNG, for scripts/demo.sh.
#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: screengrab FILE\n");
        return 2;
    }
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (screen.isNull() || !screen.save(arguments.at(1), "png")) {
        std::fprintf(stderr, "screengrab: cannot save %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
