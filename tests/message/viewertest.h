#ifndef VIEWERTEST_H
#define VIEWERTEST_H

#include "filefeed.h"
#include "filelayout.h"
#include "mytextedit.h"
#include "vornmessage.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QFrame;
class QPushButton;
class QScrollBar;
class XScreen;

// What the viewer's tests in process share: texts to show and the window as
// main() shows it.
namespace ViewerTest {

bool writeFile(const QString &path, const QByteArray &bytes);
// "line 1\n" to "line <count>\n".
QString numberedLines(int count);
// "line 0000001 of a long file\n" and so on, 27 bytes each.
QByteArray numberedBytes(int count);
// Paragraphs of 0 to about 300 characters, words of varying length: some fill
// several rows, some none.
QByteArray paragraphs(int count, const QByteArray &lineEnd = "\n");
// Waits until the window has stopped changing for a moment.
bool settled(QWidget *window, QImage *picture);

// The middle of a bar's slider on the screen.
QPoint handleCentre(QScrollBar *bar);
// Drags from a point on the screen straight down or up to a height, in one move:
// the bar passes no place in between, where the view would lay out another part.
bool dragFrom(XScreen *screen, const QPoint &from, int toY);

// The window as main() shows it, at a given size instead of the screen's.
class Viewer
{
public:
    explicit Viewer(const QSize &size = QSize(600, 800));

    bool show();
    // A finger on the text view; y is irrelevant to the zones.
    void tap(int x, int y = 10);
    void tapMiddle() { tap(view->width() / 2); }
    int viewSize() const { return view->font().pixelSize(); }
    void setViewSize(int size);
    QScrollBar *bar() const;
    // The whole text the view shows, laid out or not.
    QString shown() const;
    const FileLayout *layout() const { return FileLayout::of(view); }
    // What a finger does: 'l', 'm' or 'r' on a third of the view, '+' or '-' on a
    // button of the bar.
    void act(char step);

    VornMessage window;
    MyTextEdit *view;
    QFrame *frame;
    QPushButton *zoomOut;
    QPushButton *close;
    QPushButton *zoomIn;
};

} // namespace ViewerTest

#endif
