/*
 * Lets ProgramStart::prepare answer the command line first; if it does not, builds the terminal,
 * starts it and runs the event loop, whose result becomes the exit status.
 */
#include "vnterminal.h"

#include "programstart.h"

#include <QApplication>

namespace {

// What --help prints.
const char usage[] =
    "Usage: vnterminal\n"
    "A full-screen terminal for a touch screen: type a command line on the\n"
    "on-screen keyboard and tap Enter. In direct mode the line runs as a program\n"
    "and its arguments, split at spaces; in file mode it is written to temp.sh\n"
    "beside the terminal and run with sh. The output page shows its standard\n"
    "output, \"stderr:\", its standard error and \"finished\". Exit ends the terminal.\n"
    "\n"
    "Built-in commands, typed as the line:\n"
    "  vnt:exit          ends the terminal\n"
    "  vnt:ss            saves a screenshot beside the terminal\n"
    "  vnt:timeout=MS    the longest wait for a command from now on (-1: no limit)\n"
    "  vnt:fsize=PX      pixel size of the output and history text\n"
    "\n"
    "The terminal takes no arguments; --help or --version as the only one (besides\n"
    "the toolkit's own, such as -platform NAME) prints this text or the version.\n"
    "The exit status is 0, or 1 when no platform can start (no display, no\n"
    "framebuffer).\n";

} // namespace

int main(int argc, char *argv[])
{
    // This comes before QApplication is made, so an answered call returns 0 even where no platform
    // could start.
    if (ProgramStart::prepare(argc, argv, "vnterminal", usage) == ProgramStart::Answered)
        return 0;
    QApplication app(argc, argv);
    // Declared after app, so it is destroyed first, while the application object that the
    // toolkit's widgets depend on still exists.
    VNTerminal terminal;
    terminal.start();
    return app.exec();
}
