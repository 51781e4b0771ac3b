#ifndef PAGESTEP_H
#define PAGESTEP_H

class QAbstractScrollArea;

// Pages a text view by taps: one page less two lines, so that consecutive pages
// share two lines and the reader keeps his place. The terminal's output view and
// the viewer page the same way.
class PageStep
{
public:
    static void up(QAbstractScrollArea *view);
    static void down(QAbstractScrollArea *view);
};

#endif
