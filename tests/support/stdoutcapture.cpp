/*
 * Swaps descriptor 1 for a temporary file while the code runs, so direct write() calls are caught
 * as well as stdio output.
 */
#include "stdoutcapture.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {

// The test log goes to standard output too; Qt's warnings would land in the capture.
void toStandardError(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

QByteArray capturedStandardOutput(const std::function<void()> &code)
{
    // Text buffered earlier must leave now, or it would end up in the capture.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    std::FILE *capture = std::tmpfile();
    dup2(fileno(capture), STDOUT_FILENO);
    const QtMessageHandler logger = qInstallMessageHandler(toStandardError);
    code();
    qInstallMessageHandler(logger);
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = pread(fileno(capture), buffer, sizeof buffer, bytes.size())) > 0)
        bytes.append(buffer, int(n));
    // Descriptor 1 still leads to the temporary file here, so leftover buffered text misses the
    // log.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(capture);
    return bytes;
}
