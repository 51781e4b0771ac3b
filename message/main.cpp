/*
 * Starts the viewer: the command line is looked at first, and unless that already answers it, the
 * application and its message object are built, the arguments handed over and the event loop run.
 */
#include "vornmessage.h"

#include "programstart.h"

#include <QApplication>

namespace {

// What --help prints.
const char usage[] =
    "Usage: vornmessage [WORD]...\n"
    "       vornmessage -f FILE\n"
    "Shows a text full-screen: the words, up to the first one that contains \"-\",\n"
    "or the contents of FILE. Taps on the left and right thirds page the text; a\n"
    "tap on the middle third shows or hides the bar with \"zoom out\", \"close\" and\n"
    "\"zoom in\".\n"
    "\n"
    "--help or --version as the only argument (besides the toolkit's own, such as\n"
    "-platform NAME) prints this text or the version. The exit status is 0, or 1\n"
    "when no platform can start (no display, no framebuffer).\n";

} // namespace

int main(int argc, char *argv[])
{
    // Must stay ahead of QApplication, which ends the program when no platform can start.
    if (ProgramStart::prepare(argc, argv, "vornmessage", usage) == ProgramStart::Answered)
        return 0;
    QApplication app(argc, argv);
    VornMessage message;
    // QApplication has taken its own options out by now.
    message.start(QCoreApplication::arguments());
    return app.exec();
}
