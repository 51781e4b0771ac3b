#ifndef PANELMAPPING_H
#define PANELMAPPING_H

#include <QString>

#include <cstddef>

// The framebuffer's memory as the screen draws into it. A regular file that stands
// in for a panel may be cut short while a program draws on it (a bench script that
// makes it afresh, a full disk): each access to what it lost would end the program
// with SIGBUS, and the chooser's record with it. So the file's size is looked at
// before each redraw, and a fault on the mapping all the same (the file cut between
// the look and the access) is caught. Either way the mapping is replaced by memory
// of the program's own, the program says so in one line and goes on, drawing where
// nobody sees it.
class PanelMapping
{
public:
    PanelMapping() = default;
    ~PanelMapping();
    PanelMapping(const PanelMapping &) = delete;
    PanelMapping &operator=(const PanelMapping &) = delete;

    // Maps `size` bytes of `fd`, the framebuffer `device`, for reading and
    // writing; false with errno set.
    bool map(int fd, size_t size, const QString &device);
    unsigned char *data() const { return m_data; }

    // Before a redraw: false once the file has lost part of the mapping.
    bool check();

private:
    int m_fd = -1;
    unsigned char *m_data = nullptr;
    size_t m_size = 0;
    bool m_lost = false;
};

#endif
