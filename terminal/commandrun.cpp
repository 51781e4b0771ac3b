#include "commandrun.h"

#include "button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

CommandRun::CommandRun()
{
}

CommandRun::~CommandRun()
{
    disconnect(&process, nullptr, this, nullptr);
    endChild();
}

// The child's group first, so that nothing it started survives; the child itself
// too, in case it has not come as far as its own group.
void CommandRun::endChild()
{
    if (process.state() == QProcess::NotRunning)
        return;
    CommandProcess::endGroup(childGroup);
    if (process.processId() > 1)
        process.kill();
    process.waitForFinished();
}

void CommandRun::run(const QString &program, const QStringList &arguments, int timeout,
                     QWidget *stopArea)
{
    connect(&process, &QProcess::readyReadStandardOutput, this,
            [this] { output.keep(process.readAllStandardOutput()); });
    connect(&process, &QProcess::readyReadStandardError, this,
            [this] { error.keep(process.readAllStandardError()); });

    process.start(program, arguments, QIODevice::ReadWrite);
    // Once started the child has its own session, whose id is its process id.
    if (process.waitForStarted())
        childGroup = process.processId();
    // Nothing is ever written to the child: a command that reads its input finds
    // its end at once instead of waiting for a keyboard it cannot have.
    process.closeWriteChannel();

    if (timeout != 0 && process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        connect(&process, &QProcess::stateChanged, &loop, [&loop](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                loop.quit();
        });
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (timeout > 0)
            limit.start(timeout);
        QTimer stopDelayTimer;
        stopDelayTimer.setSingleShot(true);
        connect(&stopDelayTimer, &QTimer::timeout, this, [this, stopArea, &loop] {
            showStopButton(stopArea);
            connect(stopButton, &QPushButton::clicked, &loop, [this, &loop] {
                stopTapped = true;
                loop.quit();
            });
        });
        if (stopArea)
            stopDelayTimer.start(stopDelay);

        QCoreApplication::instance()->installEventFilter(this);
        loop.exec();
        QCoreApplication::instance()->removeEventFilter(this);
        delete stopButton;
        stopButton = nullptr;
    }

    // The output is what has been gathered by the end of the wait; whatever the
    // child writes after that is never shown.
    output.keep(process.readAllStandardOutput());
    error.keep(process.readAllStandardError());
    disconnect(&process, nullptr, this, nullptr);
    endChild();
}

void CommandRun::showStopButton(QWidget *stopArea)
{
    stopButton = new QPushButton(tr("stop"), stopArea->parentWidget());
    stopButton->setObjectName("stopButton");
    // The command line keeps the focus, as it does through any other run.
    stopButton->setFocusPolicy(Qt::NoFocus);
    stopButton->setStyleSheet(Button::functionKeyStyle);
    QFont font;
    font.setPixelSize(40);
    stopButton->setFont(font);
    stopButton->setGeometry(stopArea->geometry());
    stopButton->raise();
    stopButton->show();
}

// Every tap, key, wheel or touch goes nowhere but to the stop button while the
// child runs; repainting and the child's pipes still work.
bool CommandRun::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return watched->isWidgetType() && watched != stopButton;
    default:
        return false;
    }
}
