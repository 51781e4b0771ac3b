#ifndef FBOPTIONS_H
#define FBOPTIONS_H

#include <QSize>
#include <QString>
#include <QStringList>

// The platform's options, as Qt hands them over (the text after "vornfb:", split
// at every ":"). A value that makes no sense is an error, never a guess.
class FbOptions
{
public:
    enum Update { NoUpdates, MxcfbUpdates, ProgramUpdates };

    // Fills in the options; false with `error` set when one is wrong or unknown.
    bool parse(const QStringList &options, QString *error);

    QString device = QStringLiteral("/dev/fb0");
    int rotation = 0;
    Update update = NoUpdates;
    QString updateProgram;
    // NXP's newer EPDC drivers have two dithering fields in their update request.
    bool mxcfbDither = false;
    // Every flashEvery-th full update flashes; 0: only the first picture does.
    int flashEvery = 6;
    QSize mmSize;
    QString tty;
    bool graphicsModeSwitch = true;
    // For a regular file, which has no description of its own.
    QSize size;
    int depth = 32;

private:
    static bool parseSize(const QString &text, QSize *size);
};

#endif
