#ifndef MARKUPFIXTURES_H
#define MARKUPFIXTURES_H

#include <QList>
#include <QPair>
#include <QString>

// The files that markup of a careless or hostile script names, written into `dir`:
// big.png (4096 x 4096 pixels in a few kilobytes, more than a text may decode),
// within.png (4096 x 2048, as much as a text may) and s.css (which imports itself
// under a thousand names). False if one could not be written.
namespace MarkupFixtures {
bool write(const QString &dir);

// Markup that got past a parser of the guard's own, or costs the toolkit minutes
// or gigabytes, by name; DIR stands for the directory `write` filled. The style
// sheet imports itself `imports` times, the imports parted by `separator`.
QList<QPair<QString, QString>> hostileTexts(int imports, const QString &separator);
}

#endif
