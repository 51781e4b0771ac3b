#include "updatepolicy.h"

bool UpdatePolicy::next(const QRect &changed, qint64 changedPixels, bool windowShown, QRect *region, Kind *kind)
{
    const QRect whole(QPoint(0, 0), m_panel);
    if (!windowShown)
        return false;
    if (m_first) {
        m_first = false;
        *region = whole;
        *kind = Flash;
        return true;
    }
    if (changed.isEmpty())
        return false;
    // Most of the panel: a new window, a page turn, a new output page.
    if (2 * changedPixels < qint64(m_panel.width()) * m_panel.height()) {
        *region = changed;
        *kind = Partial;
        return true;
    }
    ++m_fullUpdates;
    if (m_flashEvery > 0 && m_fullUpdates % m_flashEvery == 0) {
        *region = whole;
        *kind = Flash;
    } else {
        *region = changed;
        *kind = Full;
    }
    return true;
}

const char *UpdatePolicy::name(Kind kind)
{
    switch (kind) {
    case Partial: return "partial";
    case Full: return "full";
    case Flash: return "flash";
    }
    return "";
}
