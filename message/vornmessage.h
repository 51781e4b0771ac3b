#ifndef VORNMESSAGE_H
#define VORNMESSAGE_H

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "placebook.h"

class QLabel;
class QTimer;
class Ui_VornMessage;

// The viewer: one text full-screen, the words of the command line or a file's
// contents. Taps on the left and right thirds page it, the middle third shows or
// hides the bar with "zoom out", "close" and "zoom in".
class VornMessage : public QMainWindow
{
    Q_OBJECT

public:
    explicit VornMessage(QWidget *parent = nullptr);
    ~VornMessage() override;

    // The window as the program shows it: the text of the command line as main()
    // receives it, full-screen, its font fitted to the screen.
    void start(const QStringList &arguments);
    // The command line as main() receives it, element 0 being the program.
    void showArguments(const QStringList &arguments);
    void puttext(QString text);
    void readfile(QString path);
    void adjustfontsize();

private slots:
    void on_pushButtonClose_clicked();
    void togglemenu();
    void pageUp();
    void pageDown();
    void on_pushButtonZoomOut_clicked();
    void on_pushButtonZoomIn_clicked();
    void keepPlace();
    void showPosition();

private:
    PlaceBook::Place shownPlace() const;
    void showPlace(PlaceBook::Place place);

    Ui_VornMessage *ui;
    // The places file named by vornmessagePlaces, and the file shown, whose place
    // is kept there: empty for words.
    PlaceBook places;
    // vornmessageReflow=1: the paragraphs of a file wrapped by hand flow.
    bool reflow;
    QString placeKey;
    QTimer *placeTimer;
    // On the bar: how far into the text the page is, "47 %".
    QLabel *positionLabel;
};

#endif
