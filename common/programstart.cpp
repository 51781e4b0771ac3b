#include "programstart.h"

#include "applicationfonts.h"
#include "programstyle.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QStyleHints>
#include <QThreadPool>
#include <QTimer>
#include <QVector>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Until the platform is up, what the toolkit says is held back: when no platform
// can start, the toolkit gives several lines and then aborts (qFatal), where a
// script wants one line and a status. Once it is up, the held lines go out as
// they would have.
struct HeldMessage
{
    QtMsgType type;
    const char *file;
    int line;
    const char *function;
    const char *category;
    QString text;
};
const char *programName = "";
QtMessageHandler previousHandler = nullptr;
QVector<HeldMessage> heldMessages;

[[noreturn]] void cannotStart(const QString &fatal)
{
    QStringList reasons;
    for (const HeldMessage &held : qAsConst(heldMessages))
        reasons << held.text.simplified();
    // Where a plugin said why it refused, Qt's sentence that it could not load the
    // plugin "even though it was found" adds nothing to the line.
    const QStringList plain = reasons.filter(QStringLiteral("even though it was found"));
    if (plain.size() < reasons.size()) {
        for (const QString &sentence : plain)
            reasons.removeOne(sentence);
    }
    if (reasons.isEmpty())
        reasons << fatal.section('\n', 0, 0).simplified();
    const QByteArray line = QByteArray(programName) + ": cannot start: "
            + reasons.join("; ").toLocal8Bit() + '\n';
    const ssize_t ignored = write(STDERR_FILENO, line.constData(), size_t(line.size()));
    Q_UNUSED(ignored);
    // No abort, so no core file; the empty record is all a script reads.
    _exit(1);
}

void startMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        cannotStart(text);
    heldMessages.append({type, context.file, context.line, context.function, context.category, text});
}

void releaseMessages()
{
    qInstallMessageHandler(previousHandler);
    const QVector<HeldMessage> held = heldMessages;
    heldMessages.clear();
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
}

// A standard descriptor that the caller closed is given /dev/null, so that no file
// or connection the program opens takes its number: the X connection on descriptor
// 1 would otherwise receive the chooser's record.
void openClosedStandardDescriptors()
{
    int null = -1;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            continue;
        if (null < 0)
            null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd)
            dup2(null, fd);
    }
    if (null > STDERR_FILENO)
        close(null);
}

// The options that the toolkit's application objects take out of the command line
// before the program sees it (QGuiApplication and QApplication), and whether each
// takes the next argument as its value. Qt also reads them with two dashes.
bool isToolkitOption(const char *argument, bool *takesValue)
{
    static const struct { const char *name; bool value; } options[] = {
        { "platform", true }, { "platformpluginpath", true }, { "platformtheme", true },
        { "plugin", true }, { "qwindowgeometry", true }, { "qwindowicon", true },
        { "qwindowtitle", true }, { "session", true }, { "display", true },
        { "geometry", true }, { "style", true }, { "stylesheet", true },
        { "reverse", false }, { "widgetcount", false },
    };
    if (argument[0] != '-')
        return false;
    const char *name = argument + (argument[1] == '-' ? 2 : 1);
    for (const auto &option : options) {
        if (std::strcmp(name, option.name) == 0) {
            *takesValue = option.value;
            return true;
        }
    }
    // -style=NAME, -stylesheet=PATH, -qmljsdebugger=...
    for (const char *prefix : { "style=", "stylesheet=", "qmljsdebugger=" }) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) {
            *takesValue = false;
            return true;
        }
    }
    return false;
}

// The one argument that is not the toolkit's, or null if there are none or more.
const char *onlyOwnArgument(int argc, char *argv[])
{
    const char *own = nullptr;
    for (int i = 1; i < argc; ++i) {
        bool takesValue = false;
        if (isToolkitOption(argv[i], &takesValue)) {
            if (takesValue)
                ++i;
            continue;
        }
        if (own)
            return nullptr;
        own = argv[i];
    }
    return own;
}

// Without XDG_RUNTIME_DIR (a device's start-up, a bare root) Qt warns at every
// start and falls back to /tmp/runtime-USER, which without a user database is
// one directory for everyone. The fallback here is the user's own, by number, and
// private; a directory of that name that is not, is left alone, and Qt warns.
void useRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray path = QFile::encodeName(QDir::tempPath() + "/runtime-" + QString::number(geteuid()));
    mkdir(path.constData(), 0700);
    struct stat status;
    if (lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return;
    if ((status.st_mode & 07777) != 0700 && chmod(path.constData(), 0700) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
}

// The program's own directory, before the application object can say it.
QString executableDirectory()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// Runs inside the application object's constructor, once the platform is up.
void applicationCreated()
{
    // A platform that started without a screen (a framebuffer it could not open)
    // has nothing to show a window on.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            && !QGuiApplication::primaryScreen())
        cannotStart(QStringLiteral("no screen"));
    releaseMessages();

    // A blinking text cursor repaints its widget twice a second for as long as the
    // program is open, and on the device every repaint is a refresh of the panel.
    // The cursor stays on instead, steady.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::styleHints()->setCursorFlashTime(0);

    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setStyle(new ProgramStyle);

    // A program left alone must not wake the processor. The toolkit's pixmap cache
    // trims itself by a timer, from 30 s after its first picture and every 10 s
    // after that until it is empty; without pictures in it there is no timer. The
    // style draws its few pictures again when they change, which they seldom do.
    QPixmapCache::setCacheLimit(0);
    // The threads that the toolkit's image conversions use would end 30 s after
    // their last job, each a wakeup; they wait instead, at no cost.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);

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
    openClosedStandardDescriptors();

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

    const char *own = onlyOwnArgument(argc, argv);
    if (own && std::strcmp(own, "--help") == 0) {
        std::fputs(usage, stdout);
        return Answered;
    }
    if (own && std::strcmp(own, "--version") == 0) {
        std::printf("%s (%s) %s\n", name, VORN_SUITE, VORN_VERSION);
        return Answered;
    }
    // An integration the user has chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty(glIntegrationVariable)) {
        glIntegrationWasSet = qEnvironmentVariableIsSet(glIntegrationVariable);
        qputenv(glIntegrationVariable, "none");
        glIntegrationChosenHere = true;
    }
    useRuntimeDirectory();
    // Before the platform starts, which may start fontconfig: on a root without
    // /etc/fonts, fontconfig would complain of its missing configuration first.
    ApplicationFonts::use(executableDirectory());
    programName = name;
    previousHandler = qInstallMessageHandler(startMessage);
    qAddPreRoutine(applicationCreated);
    return Run;
}
