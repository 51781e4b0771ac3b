/*
 * Turns a list of option strings, "name=value" or a bare flag, into the fields of FbOptions.
 * parse() goes through the list in order and stops at the first option it can't accept, leaving a
 * message for the caller; numbers go through parseCount(), and both sizes through parseSize().
 * Fields are written as their options are read, so they form a usable set only after true, and a
 * repeated option overrides the earlier one.
 */
#include "fboptions.h"

// Empty text fails the conversion, which is how "flash" without a value is refused; `value` is
// written only on success.
static bool parseCount(const QString &text, int *value)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0)
        return false;
    *value = n;
    return true;
}

bool FbOptions::parseSize(const QString &text, QSize *size)
{
    // "800x600" gives two parts; "800" and "800x600x2" fail the count, and "800x" fails on its
    // empty second part.
    const QStringList parts = text.split(QLatin1Char('x'));
    int width = 0;
    int height = 0;
    if (parts.size() != 2 || !parseCount(parts.at(0), &width) || !parseCount(parts.at(1), &height)
        || width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    *size = QSize(width, height);
    return true;
}

bool FbOptions::parse(const QStringList &options, QString *error)
{
    for (const QString &option : options) {
        // Only the first "=" separates, so a path may contain others: "fb=/dev/a=b" gives the
        // value "/dev/a=b".
        const int equals = option.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? option : option.left(equals);
        const QString value = equals < 0 ? QString() : option.mid(equals + 1);
        bool ok = true;
        const char *expected = "";
        if (name == QLatin1String("fb")) {
            expected = "a device path";
            ok = !value.isEmpty();
            device = value;
        } else if (name == QLatin1String("rotation")) {
            expected = "0, 90, 180 or 270";
            // The range test is needed as well: 360 is a multiple of 90 too.
            ok = parseCount(value, &rotation) && rotation % 90 == 0 && rotation < 360;
        } else if (name == QLatin1String("update")) {
            expected = "none, mxcfb or the absolute path of a program";
            if (value == QLatin1String("none")) {
                update = NoUpdates;
            } else if (value == QLatin1String("mxcfb")) {
                update = MxcfbUpdates;
            } else if (value.startsWith(QLatin1Char('/'))) {
                update = ProgramUpdates;
                updateProgram = value;
            } else {
                ok = false;
            }
        } else if (name == QLatin1String("mxcfbdither") && equals < 0) {
            // With a value, as in "mxcfbdither=1", the flag matches no branch and ends as an
            // unknown option.
            mxcfbDither = true;
        } else if (name == QLatin1String("flash")) {
            expected = "a count, 0 for never";
            ok = parseCount(value, &flashEvery);
        } else if (name == QLatin1String("mmsize")) {
            expected = "WIDTHxHEIGHT in millimetres";
            ok = parseSize(value, &mmSize);
        } else if (name == QLatin1String("tty")) {
            expected = "a tty device path";
            ok = !value.isEmpty();
            tty = value;
        } else if (name == QLatin1String("nographicsmodeswitch") && equals < 0) {
            graphicsModeSwitch = false;
        } else if (name == QLatin1String("size")) {
            expected = "WIDTHxHEIGHT in pixels";
            ok = parseSize(value, &size);
        } else if (name == QLatin1String("depth")) {
            expected = "8, 16, 24 or 32";
            ok = parseCount(value, &depth) && (depth == 8 || depth == 16 || depth == 24 || depth == 32);
        } else {
            *error = QStringLiteral("unknown option \"%1\"").arg(option);
            return false;
        }
        // For "rotation=45" the message reads: "rotation=45": rotation is 0, 90, 180 or 270.
        if (!ok) {
            *error = QStringLiteral("\"%1\": %2 is %3").arg(option, name, QLatin1String(expected));
            return false;
        }
    }
    return true;
}
