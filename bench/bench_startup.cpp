// Start-up time: from the process's start to the main window shown and painted.
// Prints one line, "startup_seconds <value>". Run under an X server (bench/startup.sh
// runs it beside SciTE under xvfb-run).

#include "BenchClock.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>

namespace
{
class PaintWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_bDone) {
            m_bDone = true;
            // Report after this paint has been handled.
            QTimer::singleShot(0, [] {
                std::printf("startup_seconds %.4f\n", SecondsSinceProcessStart());
                std::fflush(stdout);
                QApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_bDone = false;
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    CDravoltApp app;
    PaintWatcher watcher;
    qtApp.installEventFilter(&watcher);
    if (!app.InitInstance())
        return 1;
    QTimer::singleShot(10000, [] { QApplication::exit(2); });
    const int code = QApplication::exec();
    return code;
}
