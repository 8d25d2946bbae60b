// Saving a large Unix-format source (LF ends, shown with CR LF) back with LF alone,
// after an edit at its start (which leaves the buffer's gap there), against copying the
// same file with cp. Prints the medians of several runs: "save_seconds", "cp_seconds"
// and "ratio".
//   bench_unixsave FILE [RUNS]
// Needs no display: it runs on the offscreen platform.

#include "BenchFigures.h"

#include "app/CDravoltApp.h"
#include "editor/CDravoltView.h"

#include "framework/CDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int nRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    CDravoltApp app;
    if (!app.InitInstance())
        return 1;
    CDocument* pDoc = g_pApp->OpenDocumentFile(source);
    auto* pView = pDoc ? dynamic_cast<CDravoltView*>(pDoc->GetFirstView()) : nullptr;
    if (!pView || !pView->m_bUnixFormat) {
        std::fprintf(stderr, "%s did not open as a Unix file\n", argv[1]);
        return 1;
    }
    // Beside the source, on the same file system.
    QTemporaryDir out(QFileInfo(source).absolutePath() + QStringLiteral("/bench-XXXXXX"));
    const QString saved = out.filePath(QStringLiteral("saved.java"));
    const QString copied = out.filePath(QStringLiteral("copied.java"));

    std::vector<double> saves;
    std::vector<double> copies;
    for (int i = 0; i < nRuns; ++i) {
        // Saved over the copy of the run before (a file it has not seen change).
        // A character typed at the start and taken back: the text is the file's again.
        pView->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
        pView->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, 1L);
        QElapsedTimer timer;
        timer.start();
        if (!pDoc->OnSaveDocument(saved))
            return 1;
        saves.push_back(timer.nsecsElapsed() / 1e9);

        QFile::remove(copied);
        timer.restart();
        if (QProcess::execute(QStringLiteral("cp"), {source, copied}) != 0)
            return 1;
        copies.push_back(timer.nsecsElapsed() / 1e9);
    }
    if (QFileInfo(saved).size() != QFileInfo(source).size()) {
        std::fprintf(stderr, "the saved file differs in size from the source\n");
        return 1;
    }
    const double save = Median(saves);
    const double copy = Median(copies);
    std::printf("save_seconds %.4f\ncp_seconds %.4f\nratio %.2f\n", save, copy, save / copy);
    std::fflush(stdout);
    _exit(0);
}
