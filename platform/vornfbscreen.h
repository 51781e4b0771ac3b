#ifndef VORNFBSCREEN_H
#define VORNFBSCREEN_H

#include "fboptions.h"
#include "panelimage.h"
#include "panelmapping.h"
#include "updatepolicy.h"

#include <QtFbSupport/private/qfbscreen_p.h>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

class PanelUpdater;
struct fb_fix_screeninfo;
struct fb_var_screeninfo;

// The framebuffer device (or a regular file standing in for one) as Qt's screen:
// the compositor draws the windows in 32-bit RGB at the turned size, and each
// redraw goes onto the panel converted and turned, followed by an update request
// when the panel's controller needs one.
class VornFbScreen : public QFbScreen
{
    Q_OBJECT

public:
    explicit VornFbScreen(const FbOptions &options);
    ~VornFbScreen() override;

    // Opens and maps the framebuffer; false with the reason, naming the device.
    bool open(QString *error);

    bool initialize() override;
    QRegion doRedraw() override;
    QPixmap grabWindow(WId wid, int x, int y, int width, int height) const override;

private:
    bool openFile(int size, QString *error);
    bool openDevice(const fb_fix_screeninfo &fixed, const fb_var_screeninfo &info, QString *error);
    void switchToGraphicsMode();
    void firstPictureSettled();
    QRect drawOntoPanel(const QRect &area);

    FbOptions m_options;
    int m_fd = -1;
    PanelMapping m_mapping;
    uchar *m_map = nullptr;
    size_t m_mapSize = 0;
    std::unique_ptr<PanelImage> m_panel;
    QSizeF m_panelMillimetres;
    std::unique_ptr<UpdatePolicy> m_policy;
    std::unique_ptr<PanelUpdater> m_updater;
    QTimer m_settling;
    QElapsedTimer m_firstPicture;
};

#endif
