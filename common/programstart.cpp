#include "programstart.h"

#include "applicationfonts.h"
#include "programstyle.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

extern "C" void ignorePipeSignal(int)
{
}

// Under X a widget window makes Qt load its GL integration, and with it the GL
// driver: about half of a program's start and some 50 MiB of resident memory, for
// programs that draw no GL. The platform looks at this variable when it makes the
// first window; other platforms never read it.
const char glIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";
bool glIntegrationChosenHere = false;
bool glIntegrationWasSet = false; // to an empty value, which chooses nothing

// Runs inside the application object's constructor, once the platform is up.
void applicationCreated()
{
    // Before anything has asked the font database for a font.
    ApplicationFonts::use(QCoreApplication::applicationDirPath());

    // A blinking text cursor repaints its widget twice a second for as long as the
    // program is open, and on the device every repaint is a refresh of the panel.
    // The cursor stays on instead, steady.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::styleHints()->setCursorFlashTime(0);

    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setStyle(new ProgramStyle);

    // The first windows are made before the event loop runs; by then the platform
    // has read the variable, and the commands and scripts the programs start get
    // the environment they were started with.
    if (glIntegrationChosenHere) {
        QTimer::singleShot(0, [] {
            if (glIntegrationWasSet)
                qputenv(glIntegrationVariable, QByteArray());
            else
                qunsetenv(glIntegrationVariable);
            glIntegrationChosenHere = false;
        });
    }
}

} // namespace

ProgramStart::Start ProgramStart::prepare(int argc, char *argv[], const char *name, const char *usage)
{
    // A script that has read what it wanted may close its end of the pipe before we
    // are done; the write then fails and the program goes on to end with status 0,
    // as every program of the suite must. A handler that does nothing, rather than
    // ignoring the signal, keeps that to this process: a handled signal returns to
    // its default in every program started from here (the terminal's commands, the
    // suspend hook), where an ignored one would be passed on, and `yes | head`
    // would then complain of a broken pipe instead of ending quietly.
    struct sigaction action = {};
    action.sa_handler = ignorePipeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);

    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return Answered;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (%s) %s\n", name, VORN_SUITE, VORN_VERSION);
        return Answered;
    }
    // An integration the user has chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty(glIntegrationVariable)) {
        glIntegrationWasSet = qEnvironmentVariableIsSet(glIntegrationVariable);
        qputenv(glIntegrationVariable, "none");
        glIntegrationChosenHere = true;
    }
    qAddPreRoutine(applicationCreated);
    return Run;
}
