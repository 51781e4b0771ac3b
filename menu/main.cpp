/*
 * Starts the chooser and runs it until it has answered. Arguments the program can answer by itself
 * end it before any application object exists; otherwise the window is filled from environment and
 * arguments, the auto-selection is armed and the event loop takes over.
 */
#include "vornmenu.h"

#include "programstart.h"

#include <QApplication>

namespace {

// What --help prints.
const char usage[] =
    "Usage: vornmenu [ITEM | OPTION]...\n"
    "Shows the items as a full-screen list below an optional information text and\n"
    "writes the label of the tapped row to standard output. Every \"_\" in every\n"
    "argument becomes a space first, so scripts write spaces as \"_\".\n"
    "\n"
    "Items:\n"
    "  LABEL                      a row that shows LABEL\n"
    "  LABEL:ICON                 a row with ICON of the built-in set\n"
    "                             (vornmenu -showresourcefiles=png lists them)\n"
    "\n"
    "Options (other arguments that begin with \"-\" are ignored):\n"
    "  -infotext=TEXT             a paragraph of information above the list\n"
    "  -infolines=N               lines of room for the information text\n"
    "  -autoselectafter=SECONDS   answer by itself after the delay (negative: never)\n"
    "  -autoselectoption=TEXT     what that answer writes\n"
    "  -showresourcefiles=SUFFIX  a row for every resource file with this suffix\n"
    "  --help, --version          this text, or the version (as the only argument\n"
    "                             besides the toolkit's own, such as -platform NAME)\n"
    "\n"
    "Environment (an empty variable counts as unset):\n"
    "  vornmenuSleepAfter         milliseconds without paging before the menu runs\n"
    "                             onstart/suspend.sh beside itself (unset: never)\n"
    "  vornmenuFontsize           pixel size of the rows and information text (44)\n"
    "  vornmenuMenuBarFontsize    pixel size of the Options menu (50)\n"
    "  vornmenuMode               \"developer\" adds paging and a screenshot entry to\n"
    "                             the Options menu\n"
    "\n"
    "The record on standard output, without a newline, one byte per character\n"
    "(Latin-1, \"?\" for any other): the tapped row's label with every space written\n"
    "as \"_\" and cut before its first \":\"; \"EXIT\" after the emergency exit; the\n"
    "-autoselectoption text after the auto-selection. The exit status is 0, or 1\n"
    "when no platform can start (no display, no framebuffer).\n";

} // namespace

int main(int argc, char *argv[])
{
    // Comes before QApplication, so an answered call returns 0 without needing a display.
    if (ProgramStart::prepare(argc, argv, "vornmenu", usage) == ProgramStart::Answered)
        return 0;
    // Made before the menu, since widgets need an application object, and so destroyed after it.
    QApplication app(argc, argv);
    VornMenu menu;
    // Taken from the application rather than argv: QApplication has removed the toolkit's own
    // options, such as -platform. The program name stays first, and addArguments skips it.
    menu.start(QCoreApplication::arguments());
    // Has to follow start(), which parses -autoselectafter: a value of 3 is stored as 3000
    // milliseconds, while the initial -1 leaves the timer off.
    menu.initAutoSelectionTimer();
    // VornMenu::answer() writes the record and then quits this loop, which gives exit status 0.
    return app.exec();
}
