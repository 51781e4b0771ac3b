#include "commandprocess.h"

#include <unistd.h>

namespace {

// Runs in the child between fork and exec, so it may only make calls that are
// safe there.
void startSession()
{
    ::setsid();
}

} // namespace

// Qt 5 and Qt 6 share no way to run code in the child before exec: Qt 5 has the
// virtual setupChildProcess(), which Qt 6 removed for setChildProcessModifier(),
// which Qt 5 lacks. This class is the one place that knows.
CommandProcess::CommandProcess(QObject *parent)
    : QProcess(parent)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    setChildProcessModifier(startSession);
#endif
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
void CommandProcess::setupChildProcess()
{
    startSession();
}
#endif
