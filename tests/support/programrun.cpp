#include "programrun.h"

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
    return m_process.waitForStarted(10000);
}

bool ProgramRun::finish(int timeoutMs)
{
    m_finished = m_process.waitForFinished(timeoutMs);
    if (!m_finished) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
    return m_finished;
}
