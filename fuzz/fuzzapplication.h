#ifndef FUZZAPPLICATION_H
#define FUZZAPPLICATION_H

#include <QApplication>
#include <QByteArray>

// The one application object of a fuzz target's process, on the offscreen platform,
// made before the first input and kept to the end.
inline void makeFuzzApplication(const char *name)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray program(name);
    static char *argv[] = {program.data(), nullptr};
    static QApplication application(argc, argv);
}

#endif
