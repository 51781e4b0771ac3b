#ifndef VORNFBBACKINGSTORE_H
#define VORNFBBACKINGSTORE_H

#include <QtFbSupport/private/qfbbackingstore_p.h>

// Qt's framebuffer backing store, except that a scroll moves what the window has
// drawn already, as the desktop's backing stores do: a page turn then repaints only
// what comes into view, not the lines it keeps.
class VornFbBackingStore : public QFbBackingStore
{
public:
    using QFbBackingStore::QFbBackingStore;

    bool scroll(const QRegion &area, int dx, int dy) override;
};

#endif
