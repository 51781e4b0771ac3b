#include "programrun.h"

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
