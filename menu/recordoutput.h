#ifndef RECORDOUTPUT_H
#define RECORDOUTPUT_H

#include <QByteArray>

// How the chooser's record reaches the script: written whole, or said why not. A
// script may hand the chooser a pipe that does not block (its shell or another
// program set it so) and that is full for a moment: then the write is tried again
// as the pipe drains, for at most drainWaitMs milliseconds. A reader that has gone
// wants nothing more; any other failure is one line on standard error.
class RecordOutput
{
public:
    static constexpr int drainWaitMs = 5000;

    // True once all of `bytes` have been written to `fd`.
    static bool write(int fd, const QByteArray &bytes, int waitMs = drainWaitMs);
};

#endif
