#ifndef PROGRAMWINDOW_H
#define PROGRAMWINDOW_H

#include <Qt>

class QWidget;

// How every program of the suite puts its window on the device's screen: without a
// frame, above every other window, full-screen on the primary screen.
class ProgramWindow
{
public:
    static Qt::WindowFlags flags();
    // The window system applies the full-screen state only after show() has
    // returned; the window gets the screen's size first, so that what a program
    // measures right after the show is its real size.
    static void show(QWidget *window);
};

#endif
