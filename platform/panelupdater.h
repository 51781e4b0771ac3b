#ifndef PANELUPDATER_H
#define PANELUPDATER_H

#include "fboptions.h"
#include "updatepolicy.h"

#include <QRect>

#include <condition_variable>
#include <mutex>
#include <thread>

// Sends update requests to a panel controller on a thread of its own, so that the
// GUI thread never waits for the panel: NXP's EPDC ioctl on the framebuffer, or a
// program of the device maker's, run with "X Y W H KIND". One request at a time;
// what is asked meanwhile is merged into the next one. A failure is reported once.
class PanelUpdater
{
public:
    PanelUpdater(const FbOptions &options, int fbFd);
    // Sends what is still asked, then stops.
    ~PanelUpdater();

    void request(const QRect &region, UpdatePolicy::Kind kind);

private:
    void run();
    bool send(const QRect &region, UpdatePolicy::Kind kind, QString *error);
    bool sendMxcfb(const QRect &region, UpdatePolicy::Kind kind, QString *error);
    bool runProgram(const QRect &region, UpdatePolicy::Kind kind, QString *error);
    bool stopping();

    const FbOptions m_options;
    const int m_fd;
    unsigned m_marker = 0;

    std::mutex m_lock;
    std::condition_variable m_wake;
    QRect m_region;
    UpdatePolicy::Kind m_kind = UpdatePolicy::Partial;
    bool m_pending = false;
    bool m_stopping = false;
    std::thread m_thread;
};

#endif
