#ifndef COMMANDFILE_H
#define COMMANDFILE_H

#include <QString>

// The command file of file mode: the typed line in the locale's encoding, with no
// line end added. The line goes into a new file beside it, which replaces the
// command file only once it is complete: the shell never reads a half-written
// line or the one before, a link in its place is replaced instead of followed,
// and only its owner can read the file.
class CommandFile
{
public:
    // False when the file could not be written; `error` then says why, as
    // "cannot write PATH: REASON".
    static bool write(const QString &path, const QString &line, QString *error);
};

#endif
