#ifndef TAPPOINTS_H
#define TAPPOINTS_H

#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

// Where a finger has to land on the real programs' windows. Each function builds the
// program's window in this process, the way the program's main() does, full-screen on
// the current screen (same size, fonts and layout as the real program gets there),
// reads the positions of its widgets in screen coordinates and closes it again.
class TapPoints
{
public:
    // "row:<label as shown>" for every row, for the chooser run with these arguments.
    static QMap<QString, QPoint> menu(const QStringList &arguments, QString *error);
    // "key:<label>" for every key of the on-screen keyboard ("key: " is the space bar),
    // and the four buttons under the command line by object name.
    static QMap<QString, QPoint> terminal(QString *error);
    // "left", "middle", "right": inside each third of the text view, with the button bar
    // shown or hidden; the three bar buttons by object name, with the bar shown.
    static QMap<QString, QPoint> viewer(QString *error);
};

#endif
