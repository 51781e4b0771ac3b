#ifndef CONSOLEMODE_H
#define CONSOLEMODE_H

#include <QStringList>

class QFbVtHandler;

// The console under the panel. While a program draws, the console is in graphics
// mode, so that its text and cursor stay off the picture, and the keyboard of a
// terminal on standard input is off (Qt's VT handler). On every way out both come
// back: when the screen goes, and when TERM, INT or HUP ends the program. For a
// signal that happens first thing in its handler, which then lets the signal end
// the process as it would have on any other platform: the parent sees 128 + n,
// and status 1 keeps meaning that the program could not start.
//
// A console and a signal disposition are the process's, so the state is too.
class ConsoleMode
{
public:
    // Switches the first of `ttys` that opens to graphics mode; false if none does.
    static bool switchToGraphics(const QStringList &ttys);
    // Qt's VT handler, whose own TERM and INT handlers end the process with
    // status 1 and leave the console in graphics mode: they are replaced here. A
    // signal ignored when the program started (a background job's INT, nohup's
    // HUP) stays ignored.
    static QFbVtHandler *createVtHandler();
    // Gives the console its mode back, and the keyboard its own; safe in a signal
    // handler, and harmless twice.
    static void restore();
};

#endif
