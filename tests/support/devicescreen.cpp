/*
 * Drives a program on Qt's vnc platform from outside: the environment selects the platform and the
 * touch plugin, a tap goes out as TUIO bundles over UDP, and the picture comes back through a
 * small RFB client. The ports are fixed and on loopback, so deviceScreenMain() first moves the
 * test binary into network and process namespaces of its own and brings loopback up there. Nothing
 * here waits for a program to listen or to draw; callers must know that it has started before they
 * tap or grab.
 */
#include "devicescreen.h"

#include "programrun.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const quint16 touchPort = 3333;   // tuiotouch's default
const quint16 screenPort = 5900;  // the vnc platform's default
// Differs from screenPort, so a measuring program can run beside one on the default port.
const quint16 measuringPort = 5901;

// The pieces of an OSC packet: strings end in a zero byte and are padded to four.
QByteArray oscString(const QByteArray &text)
{
    // The zero byte comes before the padding, so "alive" (5) takes 8 bytes, and "fseq" (4) also
    // takes 8, not 4.
    QByteArray bytes = text + '\0';
    while (bytes.size() % 4)
        bytes += '\0';
    return bytes;
}

QByteArray oscInt(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray oscFloat(float value)
{
    // Copies the bit pattern, as a cast to an integer would convert the value instead.
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return oscInt(qint32(bits));
}

// One /tuio/2Dcur message: the command, then its arguments.
QByteArray cursorMessage(const QByteArray &command, const QList<qint32> &ids,
                         const QList<float> &values = {})
{
    // One tag for each argument, in the order they are appended below: "set" with one id and five
    // floats gives ",sifffff".
    QByteArray tags = ",s" + QByteArray(ids.size(), 'i') + QByteArray(values.size(), 'f');
    QByteArray message = oscString("/tuio/2Dcur") + oscString(tags) + oscString(command);
    for (qint32 id : ids)
        message += oscInt(id);
    for (float value : values)
        message += oscFloat(value);
    return message;
}

QByteArray bundle(const QList<QByteArray> &messages)
{
    QByteArray bytes = oscString("#bundle") + QByteArray(7, '\0') + '\1'; // time tag: now
    // The size in front of each message is how the receiver finds the next one.
    for (const QByteArray &message : messages)
        bytes += oscInt(message.size()) + message;
    return bytes;
}

// A blocking client socket with a deadline for every wait.
class Connection
{
public:
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool open(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }

    bool write(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a closed connection into a failed send; SIGPIPE would end the whole
        // test process. A partial send counts as failure too.
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    bool read(char *into, qint64 size, const QDeadlineTimer &deadline)
    {
        // TCP may deliver the bytes in pieces, so this collects until `size` is reached, all under
        // the one deadline.
        while (size > 0) {
            pollfd ready = {m_fd, POLLIN, 0};
            // Kept at zero or above, because poll() takes a negative timeout as a wait without
            // end.
            const int left = int(qMax<qint64>(0, deadline.remainingTime()));
            if (::poll(&ready, 1, left) <= 0)
                return false;
            const ssize_t n = ::recv(m_fd, into, size_t(size), 0);
            if (n <= 0)
                return false;
            into += n;
            size -= n;
        }
        return true;
    }

    QByteArray read(qint64 size, const QDeadlineTimer &deadline)
    {
        // A failed read gives an empty array, never a short one, so callers need only compare the
        // size.
        QByteArray bytes(int(size), '\0');
        return read(bytes.data(), size, deadline) ? bytes : QByteArray();
    }

private:
    int m_fd = -1;
};

// Both read network byte order and check no bounds; callers test the size first.
quint16 u16(const QByteArray &bytes, int at) { return qFromBigEndian<quint16>(bytes.constData() + at); }
quint32 u32(const QByteArray &bytes, int at) { return qFromBigEndian<quint32>(bytes.constData() + at); }

// The whole frame buffer once, over RFB 3.3 without authentication, as 32-bit
// pixels in the order of QImage::Format_RGB32.
QImage readFrameBuffer(quint16 port, QString *error)
{
    // One limit of 10 seconds for the whole exchange, not for each read.
    const QDeadlineTimer deadline(10000);
    Connection vnc;
    if (!vnc.open(port)) {
        *error = QString("nothing listens on port %1").arg(port);
        return QImage();
    }
    const QByteArray version = vnc.read(12, deadline);
    // Any 3.x server will do. Answering 3.3 makes the server name one security type as a 32-bit
    // number instead of offering a list.
    if (!version.startsWith("RFB 003.") || !vnc.write("RFB 003.003\n")) {
        *error = "not a VNC server";
        return QImage();
    }
    const QByteArray security = vnc.read(4, deadline);
    // Type 1 is no authentication, after which 3.3 goes straight on to the client's one-byte
    // greeting; its 1 lets other viewers stay connected.
    if (security.size() != 4 || u32(security, 0) != 1 || !vnc.write(QByteArray(1, '\1'))) {
        *error = "the VNC server asks for authentication";
        return QImage();
    }
    const QByteArray init = vnc.read(24, deadline);
    // The name, whose length is at byte 20, must be read off although it is not used, or its bytes
    // would be taken for the update header.
    if (init.size() != 24 || vnc.read(u32(init, 20), deadline).size() != int(u32(init, 20))) {
        *error = "no VNC server greeting";
        return QImage();
    }
    const int width = u16(init, 0);
    const int height = u16(init, 2);

    QByteArray request;
    // Pixel format: 32 bits, depth 24, little endian, true colour, 8 bits per
    // channel with red at bit 16, green at 8, blue at 0.
    request += QByteArray::fromHex("00000000" "20180001" "00ff00ff00ff" "100800" "000000");
    request += QByteArray::fromHex("02000001" "00000000"); // encodings: raw only
    // The zero after the 3 asks for a full update, not just for changes. The last four bytes take
    // the size: 800 by 600 becomes 03 20 02 58.
    request += QByteArray::fromHex("0300" "00000000") + QByteArray(4, '\0');
    qToBigEndian(quint16(width), request.data() + request.size() - 4);
    qToBigEndian(quint16(height), request.data() + request.size() - 2);
    if (!vnc.write(request)) {
        *error = "the VNC server went away";
        return QImage();
    }

    const QByteArray header = vnc.read(4, deadline);
    // Message type 0 is a frame buffer update; any other message arriving first ends the grab with
    // an error.
    if (header.size() != 4 || header.at(0) != 0) {
        *error = "no frame buffer update";
        return QImage();
    }
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage is uninitialised; filling it keeps pixels that no rectangle covers the same
    // from grab to grab, so pictures can be compared.
    image.fill(Qt::black);
    for (int rects = u16(header, 2); rects > 0; --rects) {
        const QByteArray rect = vnc.read(12, deadline);
        if (rect.size() != 12 || u32(rect, 8) != 0) {
            *error = "a frame buffer update that is not raw";
            return QImage();
        }
        const QRect area(u16(rect, 0), u16(rect, 2), u16(rect, 4), u16(rect, 6));
        // The rows below are written straight into the image's memory, so an area outside it must
        // stop here.
        if (!image.rect().contains(area)) {
            *error = "a frame buffer update off the screen";
            return QImage();
        }
        // Row by row, since a rectangle narrower than the screen is not contiguous in the image.
        // bottom() is the last row itself, hence <=.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            char *line = reinterpret_cast<char *>(image.scanLine(y)) + 4 * area.left();
            if (!vnc.read(line, 4 * area.width(), deadline)) {
                *error = "a frame buffer update cut short";
                return QImage();
            }
            // The fourth byte is padding on the wire; in the image it is 0xff.
            QRgb *pixels = reinterpret_cast<QRgb *>(line);
            for (int x = 0; x < area.width(); ++x)
                pixels[x] |= 0xff000000;
        }
    }
    return image;
}

// A new network namespace starts with loopback down, and every connection here goes through it.
bool bringUpLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request = {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // Added to the flags just read, so that the others stay as they were.
    request.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
        ::close(fd);
    return up;
}

} // namespace

QProcessEnvironment DeviceScreen::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these a program finds no desktop session to turn to.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", QString("vnc:size=%1x%2").arg(m_size.width()).arg(m_size.height()));
    environment.insert("QT_QPA_GENERIC_PLUGINS", "tuiotouch");
    return environment;
}

QProcessEnvironment DeviceScreen::measuringEnvironment() const
{
    QProcessEnvironment environment = this->environment();
    environment.insert("QT_QPA_PLATFORM", QString("vnc:size=%1x%2:port=%3")
                       .arg(m_size.width()).arg(m_size.height()).arg(measuringPort));
    // Without the plugin a measuring program does not take the touch port, nor does it receive
    // taps.
    environment.remove("QT_QPA_GENERIC_PLUGINS");
    return environment;
}

// TUIO positions are fractions of the window, which fills the screen; a tap lands
// in the middle of its pixel.
bool DeviceScreen::tap(const QPoint &pos)
{
    if (!QRect(QPoint(0, 0), m_size).contains(pos))
        return false;
    // A second tap on the same spot within the double-click interval (400 ms) is a
    // double click, which a text view takes as no tap; a finger that taps twice
    // waits for the first tap to show, and a moment more.
    if (pos == m_lastTap)
        QThread::msleep(500);
    m_lastTap = pos;
    // The half keeps rounding from reaching a neighbouring pixel: pixel 399 of 800 gives 399.5 /
    // 800 = 0.499375.
    const float x = (pos.x() + 0.5f) / m_size.width();
    const float y = (pos.y() + 0.5f) / m_size.height();
    // A fresh id for each tap makes it a new finger, not a move of the last one.
    const qint32 session = ++m_session;
    // A frame lists the fingers present, then their positions, and "fseq" closes it with a number
    // that must keep rising.
    const bool pressed = send(bundle({cursorMessage("alive", {session}),
                                      cursorMessage("set", {session}, {x, y, 0, 0, 0}),
                                      cursorMessage("fseq", {++m_frame})}));
    // An empty "alive" list lifts the finger. It is sent only if the press went out.
    return pressed && send(bundle({cursorMessage("alive", {}), cursorMessage("fseq", {++m_frame})}));
}

// True means that the datagram was sent, not that a program received it: UDP gives no answer.
bool DeviceScreen::send(const QByteArray &bundle)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(touchPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = fd >= 0 && ::sendto(fd, bundle.constData(), size_t(bundle.size()), 0,
                                          reinterpret_cast<sockaddr *>(&address), sizeof address) == bundle.size();
    if (fd >= 0)
        ::close(fd);
    return sent;
}

QImage DeviceScreen::grab(QString *error) const
{
    QString ignored;
    return readFrameBuffer(screenPort, error ? error : &ignored);
}

// Runs twice: the first pass replaces itself with unshare, which starts the same binary again; the
// second finds the marker and goes on to `run`.
int deviceScreenMain(int argc, char **argv, int (*run)(int, char **))
{
    static const char marker[] = "VORN_TEST_OWN_NAMESPACES";
    if (!std::getenv(marker)) {
        // Must be set before execvp(), which hands it on; otherwise each pass would start another.
        setenv(marker, "1", 1);
        // --fork is needed with --pid, as only children enter the new process namespace;
        // --mount-proc makes /proc show its process ids.
        std::vector<char *> command = {
            const_cast<char *>("unshare"), const_cast<char *>("--net"), const_cast<char *>("--pid"),
            const_cast<char *>("--fork"), const_cast<char *>("--mount-proc"),
            const_cast<char *>("--kill-child")};
        // An ordinary user needs a user namespace, as root in it, to create the others and to
        // configure loopback.
        if (geteuid() != 0)
            command.push_back(const_cast<char *>("--map-root-user"));
        char self[4096];
        // readlink() adds no terminating zero, so one byte is kept free for it.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0)
            return 1;
        self[length] = '\0';
        command.push_back(self);
        for (int i = 1; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        // Returns only on failure, for example when unshare is not in PATH.
        execvp(command.front(), command.data());
        std::perror("unshare");
        return 1;
    }
    if (!bringUpLoopback()) {
        std::perror("loopback");
        return 1;
    }
    return run(argc, argv);
}
