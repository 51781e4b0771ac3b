#ifndef TAPMEASURE_H
#define TAPMEASURE_H

#include <QMap>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a tappoints-* tool (tools/) and adds the points it prints to `points`; false,
// with the tool's complaint as a warning, when it fails.
class TapMeasure
{
public:
    static bool measure(const QString &tool, const QStringList &arguments, const QProcessEnvironment &environment,
                        QMap<QString, QPoint> *points);
};

#endif
