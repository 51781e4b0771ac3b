#ifndef COMMANDRUN_H
#define COMMANDRUN_H

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>

class QPushButton;
class QTextEdit;

// One command's child process, started and waited for on the GUI thread within
// one call of the Enter handler, and the loading of what it printed into the
// output view.
//
// While it waits, the window takes no tap, as if the thread were blocked, with one
// exception: once the child has run for stopDelay milliseconds a "stop" button
// covers the keyboard, and a tap on it ends the wait like a time-out. So a child
// that never ends, while no time-out is set, cannot take the device for good.
//
// Each output channel keeps at most its first maxChannelBytes bytes and at most
// maxChannelLines line breaks; the rest is read and dropped, so a child that
// floods its output neither blocks on a full pipe nor fills the memory (the view
// needs about half a kilobyte for every line it shows). A channel that was cut
// ends with a line saying so, so that nobody takes the head for the whole.
class CommandRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxChannelBytes = 2 * 1024 * 1024;
    static constexpr int maxChannelLines = 100000;
    static constexpr int stopDelay = 500;
    static constexpr const char *cutNotice = "[output cut: too long to keep]";
    // Output with a longer run of characters without a space is wrapped anywhere.
    static constexpr int maxWordWrappedRun = 1000;

    CommandRun();
    // A child still running is killed here.
    ~CommandRun() override;

    // Starts the program with its standard input already at its end, then waits
    // until it ends, `timeout` milliseconds have passed (-1 or any negative value:
    // no limit; 0: no wait) or "stop" over `stopArea` has been tapped.
    void run(const QString &program, const QStringList &arguments, int timeout,
             QWidget *stopArea);

    // What was gathered of each channel by the end of the wait.
    QByteArray standardOutput() const { return output.shown(); }
    QByteArray standardError() const { return error.shown(); }
    bool stopped() const { return stopTapped; }

    // The view's text: standard output, "stderr:", standard error and "finished",
    // each channel as Latin-1 text up to its first zero byte, one paragraph
    // separator between them.
    static QString outputText(const QByteArray &standardOutput, const QByteArray &standardError);
    static void showOutput(QTextEdit *view, const QByteArray &standardOutput,
                           const QByteArray &standardError);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Channel
    {
        QByteArray bytes;
        int lines = 0;
        bool full = false;
        bool ended = false; // a zero byte: nothing after it is shown anyway
        bool cut = false;   // bytes were dropped for want of room
        void keep(const QByteArray &chunk);
        QByteArray shown() const { return cut ? bytes + '\n' + cutNotice : bytes; }
    };

    void showStopButton(QWidget *stopArea);

    QProcess process;
    Channel output;
    Channel error;
    QPushButton *stopButton = nullptr;
    bool stopTapped = false;
};

#endif
