#ifndef STOPCONTROL_H
#define STOPCONTROL_H

#include <QObject>
#include <QTimer>

class CommandRun;
class QPushButton;
class QWidget;

// The way out of a command that does not end. While a command runs the window
// takes no tap but on its output, which pages and zooms as it grows, as if its
// thread were blocked otherwise; once the command has run for stopDelay
// milliseconds a "stop" button of a key's size stands where Enter is, and a tap on
// it stops the command. So a child that never ends, while no time-out is set,
// cannot take the device for good, and a tap meant for anything else never stops
// one.
class StopControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int stopDelay = 500;

    // The button takes the place and the look of `place`, a key; taps on `open`
    // (the output view) still reach it while a command runs.
    StopControl(QWidget *place, QWidget *open, QObject *parent = nullptr);

    // From now on every input goes nowhere but to the button, which shows after
    // the delay and stops `run` when tapped, and to the output; until disarm().
    void arm(CommandRun *run);
    void disarm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showButton();
    bool reaches(QObject *watched) const;

    QWidget *place;
    QWidget *open;
    CommandRun *run = nullptr;
    QTimer delay;
    QPushButton *button = nullptr;
};

#endif
