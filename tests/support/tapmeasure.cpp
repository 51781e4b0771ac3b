/*
 * Runs a measuring tool through ProgramRun and parses its output with TapPoints::read. The
 * caller's map changes only after a successful run: equal names are overwritten, other entries
 * stay.
 */
#include "tapmeasure.h"

#include "programrun.h"
#include "tappoints.h"

bool TapMeasure::measure(const QString &tool, const QStringList &arguments, const QProcessEnvironment &environment,
                         QMap<QString, QPoint> *points)
{
    ProgramRun run(tool, arguments, environment);
    if (!run.run(60000) || run.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(tool), run.standardError().constData());
        return false;
    }
    const QMap<QString, QPoint> measured = TapPoints::read(run.standardOutput());
    for (auto point = measured.cbegin(); point != measured.cend(); ++point)
        points->insert(point.key(), point.value());
    return true;
}
