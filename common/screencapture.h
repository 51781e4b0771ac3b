#ifndef SCREENCAPTURE_H
#define SCREENCAPTURE_H

#include <QString>

class QDateTime;

// Saves a picture of the whole screen next to the running executable. Both the
// chooser and the terminal reach it through their makescreenshot() slot.
class ScreenCapture
{
public:
    static QString filePath(const QDateTime &when);
    static void save();
};

#endif
