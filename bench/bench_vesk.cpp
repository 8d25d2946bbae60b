// Vesk as the editor benchmark runs it beside other editors: the program as it starts
// from the command line (the file named there opened in an editor), with the editor's
// window made a given size before anything is painted, so that every editor measured
// shows the same area of text. The caret does not blink (a blink would be taken for the
// paint that answers a key). Prints the editor's place in the main window
// ("editor X Y WIDTH HEIGHT"), then runs as the program does until it is ended.
//   bench_vesk --editor-size=WIDTHxHEIGHT FILE
// bench/xprobe.py starts it, types into it and watches what it paints.

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"

#include "framework/CMDIChildWnd.h"

#include <QApplication>
#include <QRegularExpression>
#include <cstdio>
#include <unistd.h>

namespace
{
// Maximizes the editor's frame and grows or shrinks the main window until the editor
// is wanted in size.
bool FitEditor(CDravoltView* pView, const QSize& wanted)
{
    if (auto* pFrame = dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()))
        pFrame->showMaximized();
    for (int i = 0; i < 5 && pView->size() != wanted; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        g_pMainFrame->resize(g_pMainFrame->size() + (wanted - pView->size()));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return pView->size() == wanted;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication qtApp(argc, argv);
    QApplication::setCursorFlashTime(0);
    QSize wanted;
    QStringList files;
    static const QRegularExpression size(QStringLiteral("^--editor-size=(\\d+)x(\\d+)$"));
    for (const QString& arg : QApplication::arguments().mid(1)) {
        const QRegularExpressionMatch match = size.match(arg);
        if (match.hasMatch())
            wanted = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        else
            files << arg;
    }
    if (files.size() != 1 || !wanted.isValid()) {
        std::fprintf(stderr, "usage: %s --editor-size=WIDTHxHEIGHT FILE\n", argv[0]);
        return 2;
    }
    CDravoltApp app;
    app.SetCommandLine(files);
    if (!app.InitInstance())
        return 1;
    const QList<CDravoltView*> views =
        g_pMainFrame ? g_pMainFrame->findChildren<CDravoltView*>() : QList<CDravoltView*>();
    CDravoltView* pView = views.size() == 1 ? views.front() : nullptr;
    if (!pView) {
        std::fprintf(stderr, "bench_vesk: %s did not open\n", qPrintable(files.front()));
        return 1;
    }
    if (!FitEditor(pView, wanted))
        std::fprintf(stderr, "bench_vesk: the editor is %dx%d, not %dx%d\n", pView->width(),
                     pView->height(), wanted.width(), wanted.height());
    const QPoint topLeft = pView->mapTo(pView->window(), QPoint(0, 0));
    std::printf("editor %d %d %d %d\n", topLeft.x(), topLeft.y(), pView->width(), pView->height());
    std::fflush(stdout);
    const int nCode = QApplication::exec();
    // Ended by the benchmark: nothing is kept of this run.
    _exit(nCode);
}
