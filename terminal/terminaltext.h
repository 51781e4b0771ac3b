#ifndef TERMINALTEXT_H
#define TERMINALTEXT_H

#include <QByteArray>
#include <QString>

// What a command's output channel shows on the output page: the text its bytes
// hold (TextDecoding, up to the first zero byte), as a terminal would leave it on
// its screen. Control sequences (CSI "ESC [ ... final", strings such as OSC
// "ESC ] ... BEL or ST", and other escape sequences) are dropped; a carriage return
// that is not part of CR LF returns to the start of its line, so that what follows
// overwrites it (a progress line shows its last state); a backspace removes the
// character before it. The cut notice of a channel (CappedChannel) always shows as
// its last line, whatever sequence the command left unfinished before it.
class TerminalText
{
public:
    static QString shown(const QByteArray &channel);
    // The same for text that is decoded already.
    static QString asOnScreen(const QString &text);
};

#endif
