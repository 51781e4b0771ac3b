// vorn-barewindow: the yardstick the programs are measured against, a Qt window
// with nothing of the suite in it. It shows its arguments as the rows of a plain
// list, full-screen and frameless like the programs, and a tap on a row prints the
// row and ends, so that it answers the way the chooser does. It takes the platform
// and its settings from the environment, as any Qt program does.
#include <QApplication>
#include <QListWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QListWidget list;
    list.addItems(QCoreApplication::arguments().mid(1));
    QObject::connect(&list, &QListWidget::itemClicked, [&list](QListWidgetItem *item) {
        // One answer, however many taps are queued behind the first.
        QObject::disconnect(&list, &QListWidget::itemClicked, nullptr, nullptr);
        std::fputs(item->text().toLocal8Bit().constData(), stdout);
        QCoreApplication::quit();
    });
    list.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    list.setWindowState(Qt::WindowFullScreen);
    list.show();
    return app.exec();
}
