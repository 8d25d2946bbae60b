// Opening a large source: from the process's start to the file shown in an editor and
// painted, through the application's OpenDocumentFile, with the peak resident memory.
// Prints "main_window_seconds" and "loaded_seconds" (the main window made; the file in
// the buffer), "open_seconds <value>", "peak_rss_kb <value>" and "unix_format <0|1>", then
// "to_end_seconds <value>" (Ctrl+End shown) and "keystroke_ms <value>" (one character
// typed at the end of the text, shown).
//   bench_editoropen FILE
// Run under an X server; bench/editor.sh runs it beside SciTE under xvfb-run.

#include "BenchClock.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"

#include "framework/CDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace
{
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(CDravoltView* pView) : m_pView(pView) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_pView->viewport() && !m_bDone) {
            m_bDone = true;
            // Report after this paint has been handled.
            QTimer::singleShot(0, [this] { Report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report() const
    {
        const double seconds = SecondsSinceProcessStart();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("open_seconds %.4f\npeak_rss_kb %ld\nunix_format %d\n", seconds,
                    usage.ru_maxrss, m_pView->m_bUnixFormat ? 1 : 0);
        std::fflush(stdout);

        constexpr int kKeys = 20;
        m_pView->setFocus();
        // The first view of the end styles the whole text once.
        QElapsedTimer timer;
        timer.start();
        m_pView->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        m_pView->viewport()->repaint();
        std::printf("to_end_seconds %.4f\n", timer.nsecsElapsed() / 1e9);
        timer.restart();
        for (int i = 0; i < kKeys; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(m_pView, &press);
            m_pView->viewport()->repaint();
        }
        std::printf("keystroke_ms %.2f\n", timer.nsecsElapsed() / 1e6 / kKeys);
        std::fflush(stdout);
        QApplication::exit(0);
    }

    CDravoltView* m_pView;
    bool m_bDone = false;
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    CDravoltApp app;
    if (!app.InitInstance())
        return 1;
    const double started = SecondsSinceProcessStart();
    CDocument* pDoc = g_pApp->OpenDocumentFile(QString::fromLocal8Bit(argv[1]));
    std::printf("main_window_seconds %.4f\nloaded_seconds %.4f\n", started,
                SecondsSinceProcessStart());
    auto* pView = pDoc ? dynamic_cast<CDravoltView*>(pDoc->GetFirstView()) : nullptr;
    if (!pView) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    PaintWatcher watcher(pView);
    pView->viewport()->installEventFilter(&watcher);
    pView->viewport()->update();
    QTimer::singleShot(120000, [] { QApplication::exit(3); });
    const int code = QApplication::exec();
    // Leaving fast: the measurement is done.
    std::fflush(stdout);
    _exit(code);
}
