// The demo's helper on an X screen:
//   demotool grab FILE                 saves a picture of the whole screen as PNG
//   demotool points menu ARGUMENTS...  prints "name<TAB>x<TAB>y" for every tap point
//   demotool points terminal|viewer
#include "tappoints.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

static int usage()
{
    std::fprintf(stderr, "usage: demotool grab FILE | points menu ARGUMENTS... | points terminal | points viewer\n");
    return 2;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments.at(0) == "grab") {
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        if (screen.isNull() || !screen.save(arguments.at(1), "png")) {
            std::fprintf(stderr, "demotool: cannot save %s\n", qPrintable(arguments.at(1)));
            return 1;
        }
        return 0;
    }
    if (arguments.size() < 2 || arguments.at(0) != "points")
        return usage();

    QString error;
    QMap<QString, QPoint> points;
    if (arguments.at(1) == "menu")
        points = TapPoints::menu(arguments.mid(2), &error);
    else if (arguments.at(1) == "terminal" && arguments.size() == 2)
        points = TapPoints::terminal(&error);
    else if (arguments.at(1) == "viewer" && arguments.size() == 2)
        points = TapPoints::viewer(&error);
    else
        return usage();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "demotool: %s\n", qPrintable(error));
        return 1;
    }
    for (auto point = points.cbegin(); point != points.cend(); ++point)
        std::printf("%s\t%d\t%d\n", point.key().toLocal8Bit().constData(), point.value().x(), point.value().y());
    return 0;
}
