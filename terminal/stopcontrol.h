#ifndef STOPCONTROL_H
#define STOPCONTROL_H

#include <QObject>
#include <QTimer>

class CommandRun;
class QPushButton;
class QWidget;

// The way out of a command that does not end. While a command runs the window
// takes no tap, as if its thread were blocked, with one exception: once the
// command has run for stopDelay milliseconds a "stop" button covers the keyboard,
// and a tap on it stops the command. So a child that never ends, while no time-out
// is set, cannot take the device for good.
class StopControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int stopDelay = 500;

    // `area` is what the button covers, and its parent what the button lies in.
    explicit StopControl(QWidget *area, QObject *parent = nullptr);

    // From now on every input goes nowhere but to the button, which shows after
    // the delay and stops `run` when tapped; until disarm().
    void arm(CommandRun *run);
    void disarm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showButton();

    QWidget *area;
    CommandRun *run = nullptr;
    QTimer delay;
    QPushButton *button = nullptr;
};

#endif
