// The build against a plain javac, measured alternately in one run: F7 on a small source
// to its class file on disk, against `javac Small.java`; Rebuild All of N stale,
// independent sources from the command to the last class file, against one
// `javac *.java` over the same N files (N = 10, 200, 1000). The warm compiler is started
// by a first Rebuild All that is not counted, as it is running in a session that has
// compiled before. Prints the medians and their ratios.
//
//   bench_build [ROUNDS]        (QT_QPA_PLATFORM=offscreen, or under an X server)

#include "BenchFigures.h"

#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CJavaToolchain.h"
#include "build/OutOfDate.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
QByteArray SourceText(const QString& name, int i)
{
    return "public class " + name.toUtf8() + " {\n" +
           "    private final int value = " + QByteArray::number(i) +
           ";\n"
           "    public int twice() { return value * 2; }\n"
           "    public static void main(String[] args) {\n"
           "        System.out.println(new " +
           name.toUtf8() + "().twice());\n    }\n}\n";
}

void RemoveClassFiles(const QStringList& sources)
{
    for (const QString& source : sources)
        QFile::remove(ClassFilePath(source));
}

bool AllClassFiles(const QStringList& sources)
{
    return std::all_of(sources.begin(), sources.end(),
                       [](const QString& s) { return QFileInfo::exists(ClassFilePath(s)); });
}

double TimeRebuildAll(const QStringList& sources)
{
    QElapsedTimer timer;
    timer.start();
    g_pMainFrame->ExecuteCommand(ID_BUILD_REBUILDALL);
    WaitForBuildEnd();
    const double ms = timer.nsecsElapsed() / 1e6;
    return AllClassFiles(sources) ? ms : -1;
}
} // namespace

int main(int argc, char* argv[])
{
    const int nRounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir config;
    UseOwnSession(config);
    QApplication qtApp(argc, argv);
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (javac.isEmpty()) {
        std::fprintf(stderr, "javac not found\n");
        return 1;
    }
    CDravoltApp app;
    if (!app.InitInstance())
        return 1;
    const bool bWarm = g_pMainFrame->Build().Toolchain().IsWarmCompilerEnabled() &&
                       !CJavaToolchain::ServiceJar().isEmpty();
    std::printf("warm_compiler %s\n", bWarm ? "on" : "off");
    QTemporaryDir dir;

    // F7 on a small source, alternately with javac.
    {
        const QString folder = dir.filePath(QStringLiteral("small"));
        QDir().mkpath(folder);
        const QString source = folder + QStringLiteral("/Small.java");
        Write(source, SourceText(QStringLiteral("Small"), 1));
        app.OpenDocumentFile(source);
        std::vector<double> plain, f7;
        for (int round = -1; round < nRounds * 2; ++round) {
            QFile::remove(ClassFilePath(source));
            const double javacMs = TimeProcess(javac, folder, {QStringLiteral("Small.java")});
            QFile::remove(ClassFilePath(source));
            QElapsedTimer timer;
            timer.start();
            g_pMainFrame->ExecuteCommand(ID_BUILD_COMPILE);
            WaitForBuildEnd();
            const double f7Ms = timer.nsecsElapsed() / 1e6;
            if (!QFileInfo::exists(ClassFilePath(source)))
                return 2;
            if (round >= 0) { // the first round starts the warm compiler
                plain.push_back(javacMs);
                f7.push_back(f7Ms);
            }
        }
        const double nPlain = Median(plain);
        const double nF7 = Median(f7);
        std::printf("f7_small_source_ms median %.1f\n", nF7);
        std::printf("javac_small_source_ms median %.1f\n", nPlain);
        std::printf("f7_ratio %.3f\n", nF7 / nPlain);
    }

    // Rebuild All of N stale sources, alternately with one javac over them all.
    for (const int nSources : {10, 200, 1000}) {
        const QString folder = dir.filePath(QStringLiteral("p%1").arg(nSources));
        QDir().mkpath(folder);
        QStringList sources;
        QStringList names;
        CProject* pProject = app.m_pProject;
        pProject->m_fileList.RemoveAll();
        pProject->m_bOpen = TRUE;
        for (int i = 0; i < nSources; ++i) {
            const QString name = QStringLiteral("S%1").arg(i);
            const QString path = folder + u'/' + name + QStringLiteral(".java");
            Write(path, SourceText(name, i));
            sources << path;
            names << name + QStringLiteral(".java");
            pProject->m_fileList.AddTail(path);
        }
        pProject->m_strMainClass = QStringLiteral("S0.java");
        RemoveClassFiles(sources);
        TimeRebuildAll(sources); // the warm compiler of this folder starts
        std::vector<double> plain, rebuild;
        for (int round = 0; round < nRounds; ++round) {
            RemoveClassFiles(sources);
            plain.push_back(TimeProcess(javac, folder, names));
            RemoveClassFiles(sources);
            const double ms = TimeRebuildAll(sources);
            if (ms < 0)
                return 3;
            rebuild.push_back(ms);
        }
        const double nPlain = Median(plain);
        const double nRebuild = Median(rebuild);
        std::printf("rebuild_%d_ms median %.0f\n", nSources, nRebuild);
        std::printf("javac_%d_ms median %.0f\n", nSources, nPlain);
        std::printf("rebuild_%d_ratio %.3f\n", nSources, nRebuild / nPlain);
        std::fflush(stdout);
    }
    g_pMainFrame->close();
    app.ExitInstance();
    return 0;
}
