#ifndef ZOOMSTEP_H
#define ZOOMSTEP_H

class QWidget;

// Zooms a text view by taps: 10 pixels a step, never below 10 or above 300. The
// bound applies to the result, so a view set to 5 pixels zooms out to 10. The
// size lives in the view's own font. The terminal's output view and the viewer
// zoom the same way.
class ZoomStep
{
public:
    static void in(QWidget *view);
    static void out(QWidget *view);
};

#endif
