#ifndef PROGRAMWINDOW_H
#define PROGRAMWINDOW_H

#include <Qt>

#include <functional>

class QWidget;

// How every program of the suite puts its window on the device's screen: without a
// frame, above every other window, full-screen on the primary screen.
class ProgramWindow
{
public:
    static Qt::WindowFlags flags();
    // The window gets the screen's size, its widgets their looks and places at that
    // size, and then `setUp` runs, the program's fitting of what depends on the size;
    // only then is it shown. So the first picture, which the window system may take
    // as soon as the window shows, however fast or slow the machine, is the finished
    // one. What a program measures in `setUp` is its real size: the window system
    // applies the full-screen state only after the show, to the size it has already.
    static void show(QWidget *window, const std::function<void()> &setUp = {});
    // Lays out every widget of the tree, parents before their children, as the
    // show would; a hidden window gets no resize event that would do it. For a
    // set-up that changes the window's size.
    static void layOut(QWidget *window);
};

#endif
