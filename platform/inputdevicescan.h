#ifndef INPUTDEVICESCAN_H
#define INPUTDEVICESCAN_H

#include <QBitArray>
#include <QString>
#include <QStringList>

// The input devices of /dev/input found by what they report, for a root where
// udev knows none: without udev's daemon nothing records a device's kind, and
// Qt's handlers, which ask udev, find nothing to read. Qt's own static discovery
// tells the kinds apart the same way: a touch screen has absolute multitouch axes,
// or ABS_X and ABS_Y with BTN_TOUCH (not a touchpad, which moves a pointer); a
// keyboard has a Q key; a mouse relative X and Y and a left button.
class InputDeviceScan
{
public:
    enum Kind { Other, TouchScreen, Keyboard, Mouse };

    // What an event device reports, one bit per code (EVIOCGBIT, EVIOCGPROP).
    struct Capabilities
    {
        QBitArray keys;
        QBitArray absolute;
        QBitArray relative;
        QBitArray properties;
    };

    static Kind kindOf(const Capabilities &capabilities);
    // Other when the device cannot be read.
    static Kind kindOf(const QString &device);
    // The event devices of `directory` of that kind, in the order of their numbers.
    static QStringList scan(Kind kind, const QString &directory = QStringLiteral("/dev/input"));

    // A handler's parameters ("/dev/input/event1:rotate=90"): the user's own, and
    // where they name no device and udev finds none of the kind, the scan's.
    static QString parameters(Kind kind, const QString &user);
};

#endif
