// A compiler's output in the output pane as a compile shows it: 10 MB of javac's lines,
// read from its redirect file when it has ended and appended at once, between the
// errors' head and hint lines, each line marked with the folder it is read in (for
// the jump to an error). Prints the time of the appends and the time until the pane
// has painted them, then how long emptying the pane takes (a compile does first).
//
// Run with QT_QPA_PLATFORM=offscreen, or under an X server. With --accessible it first
// waits for Qt's bridge to the accessibility bus (bench/outputpane-a11y.sh runs it so,
// with a screen reader's listener on the bus): every append is then reported there.

#include "build/BuildSteps.h"
#include "build/COutputWnd.h"
#include "framework/StringTable.h"
#include "resources/Resource.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <cstdio>

namespace
{
constexpr qsizetype kOutputBytes = 10 * 1024 * 1024;

QByteArray CompilerOutput()
{
    QByteArray out;
    out.reserve(kOutputBytes + 200);
    for (int n = 1; out.size() < kOutputBytes; ++n) {
        out += "Hello.java:" + QByteArray::number(n % 5000 + 1) +
               ": error: cannot find symbol\n        int n = undefinedName;\n"
               "                ^\n  symbol:   variable undefinedName\n"
               "  location: class Hello\n";
    }
    out.truncate(kOutputBytes);
    return out;
}

class PaintWatcher : public QObject
{
public:
    bool bPainted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            bPainted = true;
        return QObject::eventFilter(watched, event);
    }
};

double WaitForPaint(COutputWnd& pane, PaintWatcher& watcher, QElapsedTimer& timer)
{
    watcher.bPainted = false;
    pane.viewport()->update();
    while (!watcher.bPainted)
        QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    COutputWnd pane;
    pane.resize(800, 300);
    pane.show();
    PaintWatcher watcher;
    pane.viewport()->installEventFilter(&watcher);
    QApplication::processEvents();
    if (QApplication::arguments().contains(QStringLiteral("--accessible"))) {
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 15000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!QAccessible::isActive()) {
            std::fprintf(stderr, "bench_outputpane: no accessibility bus within 15 s\n");
            return 1;
        }
    }
    std::printf("accessibility_active %d\n", QAccessible::isActive() ? 1 : 0);
    const QByteArray output = CompilerOutput();

    // What the end of a compile appends (the build engine's order): the errors' head,
    // the output decoded and marked with its folder, the hint.
    QElapsedTimer timer;
    timer.start();
    pane.AppendText(AfxLoadString(IDS_ERRORS_HEAD));
    pane.AppendCompilerOutput(DecodeToolOutput(output), QStringLiteral("/home/user/project"));
    pane.AppendText(AfxLoadString(IDS_ERRORS_HINT));
    const double appendedMs = timer.nsecsElapsed() / 1e6;
    const double paintedMs = WaitForPaint(pane, watcher, timer);
    std::printf("compile_output_10MB_ms %.1f\n", appendedMs);
    std::printf("compile_output_10MB_painted_ms %.1f\n", paintedMs);
    std::printf("pane_lines %d\n", pane.lines());

    // A compile empties the pane first.
    timer.restart();
    pane.clear();
    QApplication::processEvents();
    std::printf("clear_10MB_ms %.1f\n", timer.nsecsElapsed() / 1e6);
    return 0;
}
