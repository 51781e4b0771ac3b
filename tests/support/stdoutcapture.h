#ifndef STDOUTCAPTURE_H
#define STDOUTCAPTURE_H

#include <QByteArray>

#include <functional>

// What a piece of code has written to the process's standard output by the time it
// returns. Bytes then still in the C library's buffer would reach a reader only at
// exit, if at all: they do not count, and are dropped. Qt's messages meanwhile go
// to standard error, away from the test log and the capture.
QByteArray capturedStandardOutput(const std::function<void()> &code);

#endif
