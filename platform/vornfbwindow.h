#ifndef VORNFBWINDOW_H
#define VORNFBWINDOW_H

#include <QtFbSupport/private/qfbwindow_p.h>

// Qt's framebuffer window, except that a redraw marks the screen dirty part by part:
// Qt's own takes the box around them, so that a changed key at the bottom and a line
// at the top would redraw, convert and turn the whole screen in between.
class VornFbWindow : public QFbWindow
{
public:
    using QFbWindow::QFbWindow;

    void repaint(const QRegion &region) override;
};

#endif
