#ifndef CAPPEDCHANNEL_H
#define CAPPEDCHANNEL_H

#include <QByteArray>

// One output channel of a command, as it is gathered for the view: at most its
// first maxBytes bytes and at most maxLines line breaks, counted as a terminal
// shows them: a line feed, a lone carriage return (which may start a line in the
// view), and CR LF as one. The rest is dropped as it
// arrives, so a child that floods its output neither fills the memory (the view
// needs about half a kilobyte for every line it shows) nor has to be stopped from
// writing. Nothing after a zero byte is ever shown, so nothing after it is kept;
// a cut never falls inside a UTF-8 character.
// A channel that was cut ends with a line saying so, so that nobody takes the
// head for the whole.
class CappedChannel
{
public:
    static constexpr int maxBytes = 2 * 1024 * 1024;
    static constexpr int maxLines = 100000;
    static constexpr const char *cutNotice = "[output cut: too long to keep]";

    // Takes the next bytes the child wrote.
    void keep(const QByteArray &chunk);
    // What the view shows of the channel.
    QByteArray shown() const { return cut ? bytes + '\n' + cutNotice : bytes; }

private:
    QByteArray bytes;
    int lines = 0;
    bool afterCarriageReturn = false; // a line feed next ends the same line
    bool ended = false; // a zero byte: nothing after it is shown anyway
    bool cut = false;   // bytes that would be shown were dropped for want of room
};

#endif
