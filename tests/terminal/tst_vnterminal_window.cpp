#include "xscreen.h"
#include <QtTest>
class tst_VNTerminalWindow : public QObject
{
    Q_OBJECT
public:
    explicit tst_VNTerminalWindow(XScreen *screen) : m_screen(screen) {}
private slots:
    void placeholder() {}
private:
    XScreen *m_screen;
};
XSCREEN_TEST_MAIN(tst_VNTerminalWindow)
#include "tst_vnterminal_window.moc"
