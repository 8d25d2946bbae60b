// Appending a compiler's output to the output pane: 10 MB of javac-like lines, once as
// one block (what the completion of a compile appends) and once in 4 KB pieces with the
// event loop running between them. Prints the time of each, the longest stretch the
// window could not answer, and the time until the pane has painted.
//
// Run with QT_QPA_PLATFORM=offscreen, or under an X server. With --accessible it first
// waits for Qt's bridge to the accessibility bus (bench/outputpane-a11y.sh runs it so,
// with a screen reader's listener on the bus): every append is then reported there.

#include "build/BuildSteps.h"
#include "build/COutputWnd.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <algorithm>
#include <cstdio>

namespace
{
constexpr qsizetype kOutputBytes = 10 * 1024 * 1024;
constexpr qsizetype kPieceBytes = 4096;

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

    QElapsedTimer timer;
    timer.start();
    pane.AppendText(DecodeToolOutput(output));
    const double blockMs = timer.nsecsElapsed() / 1e6;
    const double blockPaintedMs = WaitForPaint(pane, watcher, timer);
    std::printf("one_block_10MB_ms %.1f\n", blockMs);
    std::printf("one_block_10MB_painted_ms %.1f\n", blockPaintedMs);
    std::printf("pane_lines %d\n", pane.lines());

    // A compile empties the pane first.
    timer.restart();
    pane.clear();
    QApplication::processEvents();
    std::printf("clear_10MB_ms %.1f\n", timer.nsecsElapsed() / 1e6);
    double longestMs = 0;
    timer.restart();
    for (qsizetype at = 0; at < output.size(); at += kPieceBytes) {
        QElapsedTimer piece;
        piece.start();
        pane.AppendText(DecodeToolOutput(output.mid(at, kPieceBytes)));
        QApplication::processEvents();
        longestMs = std::max(longestMs, piece.nsecsElapsed() / 1e6);
    }
    const double piecesMs = timer.nsecsElapsed() / 1e6;
    const double piecesPaintedMs = WaitForPaint(pane, watcher, timer);
    std::printf("pieces_4KB_10MB_ms %.1f\n", piecesMs);
    std::printf("pieces_4KB_10MB_painted_ms %.1f\n", piecesPaintedMs);
    std::printf("pieces_longest_unanswered_ms %.2f\n", longestMs);
    return 0;
}
