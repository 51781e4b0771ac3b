/*
 * Classifies Linux event devices by the capability bits the kernel reports, and builds from them
 * the device list for an input handler's parameters. Data runs from ioctl bitmaps through readBits
 * into Capabilities, which one kindOf overload judges without touching a device; the other opens
 * the device to fill them. The scan runs only after the user's text and Qt's own discovery have
 * both yielded no device. Nothing is kept between calls, so each scan opens the devices anew.
 */
#include "inputdevicescan.h"

#include <QtDeviceDiscoverySupport/private/qdevicediscovery_p.h>
#include <QDir>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A code beyond the array's end counts as not reported, so a default-constructed, empty
// Capabilities member is valid input.
bool has(const QBitArray &bits, int code)
{
    return code < bits.size() && bits.testBit(code);
}

QBitArray readBits(int fd, unsigned long request, int count)
{
    // Rounded up to whole bytes: 9 codes would need (9 + 7) / 8 = 2.
    QByteArray bytes((count + 7) / 8, '\0');
    QBitArray bits(count);
    // On failure all bits stay clear, so a device that refuses one request is still judged by the
    // others.
    if (::ioctl(fd, request, bytes.data()) < 0)
        return bits;
    // The kernel's bitmaps are arrays of longs, on Linux's ARM and x86 little-endian
    // as bytes too.
    for (int code = 0; code < count; ++code)
        bits.setBit(code, bytes.at(code / 8) & (1 << (code % 8)));
    return bits;
}

QDeviceDiscovery::QDeviceTypes discoveryTypes(InputDeviceScan::Kind kind)
{
    switch (kind) {
    case InputDeviceScan::TouchScreen:
        // What Qt's touch handler asks for.
        return QDeviceDiscovery::Device_Touchpad | QDeviceDiscovery::Device_Touchscreen;
    case InputDeviceScan::Keyboard: return QDeviceDiscovery::Device_Keyboard;
    case InputDeviceScan::Mouse: return QDeviceDiscovery::Device_Mouse;
    default: return QDeviceDiscovery::Device_Unknown;
    }
}

} // namespace

InputDeviceScan::Kind InputDeviceScan::kindOf(const Capabilities &capabilities)
{
    const QBitArray &abs = capabilities.absolute;
    const bool multitouch = has(abs, ABS_MT_POSITION_X) && has(abs, ABS_MT_POSITION_Y);
    const bool singleTouch = has(abs, ABS_X) && has(abs, ABS_Y) && has(capabilities.keys, BTN_TOUCH);
    if ((multitouch || singleTouch) && !has(capabilities.properties, INPUT_PROP_POINTER))
        return TouchScreen;
    // Reached also by a touch device with the pointer property, which may still count as a
    // keyboard or mouse.
    if (has(capabilities.keys, KEY_Q))
        return Keyboard;
    if (has(capabilities.relative, REL_X) && has(capabilities.relative, REL_Y) && has(capabilities.keys, BTN_LEFT))
        return Mouse;
    return Other;
}

InputDeviceScan::Kind InputDeviceScan::kindOf(const QString &device)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Other;
    Capabilities capabilities;
    capabilities.keys = readBits(fd, EVIOCGBIT(EV_KEY, (KEY_CNT + 7) / 8), KEY_CNT);
    capabilities.absolute = readBits(fd, EVIOCGBIT(EV_ABS, (ABS_CNT + 7) / 8), ABS_CNT);
    capabilities.relative = readBits(fd, EVIOCGBIT(EV_REL, (REL_CNT + 7) / 8), REL_CNT);
    capabilities.properties = readBits(fd, EVIOCGPROP((INPUT_PROP_CNT + 7) / 8), INPUT_PROP_CNT);
    ::close(fd);
    return kindOf(capabilities);
}

QStringList InputDeviceScan::scan(Kind kind, const QString &directory)
{
    // Event nodes are character devices, which QDir lists only with QDir::System.
    QStringList names = QDir(directory).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files);
    // Compared as numbers, since as text event10 would come before event2.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.mid(5).toInt() < b.mid(5).toInt();
    });
    QStringList found;
    for (const QString &name : qAsConst(names)) {
        const QString device = directory + QLatin1Char('/') + name;
        if (kindOf(device) == kind)
            found << device;
    }
    return found;
}

QString InputDeviceScan::parameters(Kind kind, const QString &user)
{
    QStringList parameters = user.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &parameter : qAsConst(parameters)) {
        if (parameter.startsWith(QLatin1String("/dev/")))
            return user;
    }
    const std::unique_ptr<QDeviceDiscovery> discovery(QDeviceDiscovery::create(discoveryTypes(kind)));
    if (discovery && !discovery->scanConnectedDevices().isEmpty())
        return user;
    const QStringList found = scan(kind);
    if (found.isEmpty())
        return user;
    // Devices go first: a found /dev/input/event1 and the user's "rotate=90" give
    // "/dev/input/event1:rotate=90".
    return (found + parameters).join(QLatin1Char(':'));
}
