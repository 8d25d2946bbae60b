// The time from the end of the compiler to "File Compiled..." on screen, beside the
// time the compiler itself takes for one small file. The real javac runs under a thin
// wrapper that notes when it started and ended; the main window notes when the
// completion message arrived and when the output pane painted the status line.
// Prints the median and the largest of each over a number of compiles.
//
// Run with QT_QPA_PLATFORM=offscreen, or under an X server.

#include "BenchFigures.h"

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "build/BuildState.h"
#include "build/COutputWnd.h"
#include "resources/Resource.h"

#include "framework/PostedMessage.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
// The count is odd, so Median has a true middle: with 15 values it takes index 7 of the sorted
// list.
constexpr int kCompiles = 15;

// Milliseconds since the epoch. The wall clock is needed here, not a monotonic one, because these
// times are subtracted from those that `date` prints in another process.
double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

class Watcher : public QObject
{
public:
    COutputWnd* pPane = nullptr;
    double messageMs = 0;
    // Zero means not painted yet in this compile: the filter then takes the first matching paint,
    // and main waits until the value is set.
    double paintedMs = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CMessageEvent::EventType() &&
            static_cast<CMessageEvent*>(event)->m_message == WM_BUILD_FINISHED)
            messageMs = NowMs();
        // Paints that come before the status line is in the pane's text do not count. The filter
        // runs ahead of the viewport's own handling, so the time noted is the start of that paint.
        if (event->type() == QEvent::Paint && watched == pPane->viewport() && paintedMs == 0 &&
            pPane->text().contains(QStringLiteral("File Compiled...")))
            paintedMs = NowMs();
        return QObject::eventFilter(watched, event);
    }
};

double Max(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication qtApp(argc, argv);
    // Looked up before PATH is changed below. Afterwards the search would find the wrapper, which
    // would then call itself.
    const QString javac = QStandardPaths::findExecutable(QStringLiteral("javac"));
    if (javac.isEmpty()) {
        std::fprintf(stderr, "javac not found\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString times = dir.filePath(QStringLiteral("times"));
    {
        // The end of this block closes the file, so the whole script is on disk before a compile
        // runs it.
        QFile wrapper(dir.filePath(QStringLiteral("javac")));
        wrapper.open(QIODevice::WriteOnly);
        // Writes one line, start and end in nanoseconds, once the compiler has ended. "$@" hands
        // on the arguments unchanged, and the single quotes keep a path with spaces in one piece.
        wrapper.write("#!/bin/sh\ns=$(date +%s%N)\n'" + QFile::encodeName(javac) +
                      "' \"$@\"\ne=$(date +%s%N)\necho \"$s $e\" > '" + QFile::encodeName(times) +
                      "'\n");
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));
    const QString source = dir.filePath(QStringLiteral("Hello.java"));
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write("public class Hello {\n    public static void main(String[] a) {\n"
                   "        System.out.println(\"Hello\");\n    }\n}\n");
    }

    CDravoltApp app;
    if (!app.InitInstance() || !app.OpenDocumentFile(source))
        return 1;
    Watcher watcher;
    watcher.pPane = g_pMainFrame->GetOutputWnd();
    g_pMainFrame->installEventFilter(&watcher);
    watcher.pPane->viewport()->installEventFilter(&watcher);

    std::vector<double> compiler, toMessage, toScreen;
    for (int i = 0; i < kCompiles; ++i) {
        // Stamps of the compile before must not be read as this one's.
        QFile::remove(times);
        watcher.messageMs = watcher.paintedMs = 0;
        g_pMainFrame->ExecuteCommand(ID_BUILD_COMPILE);
        // Both conditions are needed: the build may end before its status line is painted. The
        // short sleep keeps the loop from spinning, at the price of up to a fraction of a
        // millisecond in the figures.
        while (g_buildState.m_bBuilding || watcher.paintedMs == 0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        QFile file(times);
        file.open(QIODevice::ReadOnly);
        const QList<QByteArray> stamps = file.readAll().trimmed().split(' ');
        // Nanoseconds to milliseconds: stamps 350000000 apart give 350 ms. A double holds today's
        // epoch nanoseconds to within a few hundred, far below what is printed.
        const double startMs = stamps.value(0).toDouble() / 1e6;
        const double endMs = stamps.value(1).toDouble() / 1e6;
        compiler.push_back(endMs - startMs);
        // This and the next figure both count from the compiler's end, so they overlap and are not
        // to be added.
        toMessage.push_back(watcher.messageMs - endMs);
        toScreen.push_back(watcher.paintedMs - endMs);
    }
    std::printf("compiles %d\n", kCompiles);
    std::printf("javac_one_small_file_ms median %.1f max %.1f\n", Median(compiler), Max(compiler));
    std::printf("javac_end_to_completion_message_ms median %.2f max %.2f\n", Median(toMessage),
                Max(toMessage));
    std::printf("javac_end_to_file_compiled_on_screen_ms median %.2f max %.2f\n", Median(toScreen),
                Max(toScreen));
    g_pMainFrame->close();
    app.ExitInstance();
    return 0;
}
