#include "programrun.h"

#include "sanitizer.h"

// A cross build's tests run emulated (qemu-user), several times slower: the time-outs
// that guard against a hang grow by the factor that its tests are given.
int ProgramRun::timeoutScale()
{
    const int scale = qEnvironmentVariableIntValue("VORN_TEST_TIMEOUT_SCALE");
    return scale > 1 ? scale : 1;
}

QProcessEnvironment ProgramRun::offscreenEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

QStringList ProgramRun::isolated(const QStringList &command)
{
    return QStringList{"sh", ISOLATED_SCRIPT} + command;
}

// The shell becomes the program, so the process is the one a test started.
QStringList ProgramRun::withClosed(const QString &closed, const QStringList &command)
{
    QString script = "exec \"$0\" \"$@\"";
    for (const QChar fd : closed)
        script += QString(" %1>&-").arg(fd);
    return QStringList{"sh", "-c", script} + command;
}

void ProgramRun::preload(QProcessEnvironment *environment, const QStringList &libraries)
{
    const QString emulated = environment->value("QEMU_SET_ENV");
    if (emulated.startsWith("LD_PRELOAD=")) {
        environment->insert("QEMU_SET_ENV", emulated + ":" + libraries.join(':'));
        return;
    }
    QStringList all = libraries;
    const QString preloaded = environment->value("LD_PRELOAD");
    if (!preloaded.isEmpty())
        all.prepend(preloaded);
    environment->insert("LD_PRELOAD", all.join(':'));
#ifdef VORN_ADDRESS_SANITIZER
    // A sanitized program wants its runtime first of all libraries; the preloaded
    // ones only stand in for a device and pass every other call on. One that links
    // Qt loads the toolkit before the runtime, whose leak check then counts the
    // toolkit's own resources: the same programs are checked for leaks everywhere
    // else.
    const QString options = environment->value("ASAN_OPTIONS");
    environment->insert("ASAN_OPTIONS", (options.isEmpty() ? QString() : options + ':')
                                                + "verify_asan_link_order=0:detect_leaks=0");
#endif
}

ProgramRun::ProgramRun(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(environment);
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ProgramRun::start()
{
    m_process.start();
    return m_process.waitForStarted(10000 * timeoutScale());
}

bool ProgramRun::finish(int timeoutMs)
{
    m_finished = m_process.waitForFinished(timeoutMs * timeoutScale());
    if (!m_finished) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
    return m_finished;
}
