// Deciding what Rebuild All compiles in a project of 10,000 up-to-date sources: the
// out-of-date test over the list alone, and a whole Rebuild All that finds nothing to
// do (main window, pane and all). Prints the time of each.
//
// Run with QT_QPA_PLATFORM=offscreen, or under an X server.

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "build/OutOfDate.h"
#include "project/CProject.h"

#include "framework/SplitPath.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kSources = 10000;
constexpr int kRounds = 5;

// Makes or overwrites a file and gives it the wanted modification time. The time is set while the
// file is open, as setFileTime requires.
void Touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("class X {}\n");
    file.setFileTime(when, QFileDevice::FileModificationTime);
}
} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication qtApp(argc, argv);
    QTemporaryDir dir;
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-1);
    QStringList sources;
    for (int i = 0; i < kSources; ++i) {
        // Spreads the sources over 20 folders of 500: source 1234 goes into p2.
        const QString sub = dir.filePath(QStringLiteral("p%1").arg(i / 500));
        QDir().mkpath(sub);
        const QString source = sub + QStringLiteral("/Source%1.java").arg(i);
        Touch(source, earlier);
        // The class file is a minute newer than its source, a gap wide enough for file systems
        // that keep coarse times. Its content is no real class file, as nothing here loads it.
        Touch(ClassFilePath(source), earlier.addSecs(60));
        sources << source;
    }

    // The scan is timed before the application exists, so no window or pane has a part in it.
    std::vector<double> scan;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        int nOutOfDate = 0;
        for (const QString& source : sources) {
            if (ExtEquals(SplitPath(source).ext, ".java") && SourceNeedsCompiling(source))
                ++nOutOfDate;
        }
        scan.push_back(timer.nsecsElapsed() / 1e6);
        // A source counted as out of date means the set-up failed, and the times would not be
        // those of an up-to-date project.
        if (nOutOfDate != 0)
            return 1;
    }

    CDravoltApp app;
    if (!app.InitInstance())
        return 1;
    CProject* pProject = app.m_pProject;
    // The project is filled in memory, without a project file, from the same list that was
    // scanned.
    pProject->m_bOpen = TRUE;
    for (const QString& source : sources)
        pProject->m_fileList.AddTail(source);
    std::vector<double> rebuild;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Called directly, not as a posted command. The timer stops when the call returns, so work
        // left for later events is not counted.
        g_pMainFrame->RebuildAll(POSITION());
        rebuild.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(scan.begin(), scan.end());
    std::sort(rebuild.begin(), rebuild.end());
    std::printf("sources %d\n", kSources);
    // Both lists are sorted by now: index 2 of 5 is the median and the last value the largest.
    std::printf("out_of_date_scan_ms median %.1f max %.1f\n", scan[kRounds / 2], scan.back());
    std::printf("rebuild_all_nothing_to_do_ms median %.1f max %.1f\n", rebuild[kRounds / 2],
                rebuild.back());
    // Undoes the set-up made by hand above before the application shuts down.
    pProject->m_bOpen = FALSE;
    pProject->m_fileList.RemoveAll();
    app.ExitInstance();
    return 0;
}
