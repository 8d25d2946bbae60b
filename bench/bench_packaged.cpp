// The build of a program in packages (17 packages, hub classes most sources use,
// interfaces, generics, nested classes, a few sources of thousands of lines), measured
// alternately in one run against one `javac -d OUT` over the same sources: Rebuild All
// with the warm compiler running, the first Rebuild All after the project opened (its
// warm compiler started as opening starts it), the same with three errors put in; once,
// Rebuild All with the warm compiler off (javac per file). F7 on one source, the first
// after opening (at once, and a second later) and warm, against a plain javac of it.
// Rebuild All of 200 independent sources, the first after opening, against one javac.
// Prints the medians and their ratios.
//
//   bench_packaged [ROUNDS]        (QT_QPA_PLATFORM=offscreen, or under an X server)
//
// BENCH_PACKAGED_ROWS=rebuild,f7,200,perfile (any of them, in any order) runs only the
// groups named (perfile only with rebuild, whose javac it is set against): the per-file
// Rebuild All alone takes minutes.

#include "BenchFigures.h"

#include "../tests/support/PackagedProject.h"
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
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
void RemoveClassFiles(const QString& root)
{
    QDirIterator it(root, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

int CountClassFiles(const QString& root)
{
    int n = 0;
    QDirIterator it(root, {QStringLiteral("*.class")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

void Pause(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

double TimeCommand(UINT nID)
{
    QElapsedTimer timer;
    timer.start();
    g_pMainFrame->ExecuteCommand(nID);
    WaitForBuildEnd();
    return timer.nsecsElapsed() / 1e6;
}

// The project as opening it leaves it: its list, its main class, and the warm compilers
// that opening starts (none running before).
void OpenProject(CDravoltApp& app, const QStringList& paths, const QString& mainClass)
{
    CProject* pProject = app.m_pProject;
    pProject->m_fileList.RemoveAll();
    pProject->m_bOpen = TRUE;
    for (const QString& path : paths)
        pProject->m_fileList.AddTail(path);
    pProject->m_strMainClass = mainClass;
    g_pMainFrame->Build().Toolchain().EndServices();
    g_pMainFrame->PrepareCompilersSoon();
    QApplication::processEvents();
}

struct Project {
    QString root;
    QStringList paths;
    QStringList relative;
};

Project WriteProject(const QString& root, const PackagedFaults& faults)
{
    Project project;
    project.root = root;
    std::vector<PackagedSource> sources = PackagedProject(17, 15, 4, 800, faults);
    // Five more, so that it has as many sources as the library it stands for: an enum
    // and a record-like class of the hub's in each of the first packages.
    for (int p = 1; p <= 5; ++p) {
        const QByteArray pkg = PackageName(p);
        sources.push_back({QString::fromLatin1(pkg + "/Kind" + QByteArray::number(p) + ".java"),
                           "package " + pkg + ";\n\nimport " + PackageName(0) +
                               ".Hub;\n\npublic enum Kind" + QByteArray::number(p) +
                               " {\n    SMALL, LARGE;\n"
                               "    public int limit() { return ordinal() * Hub.LIMIT; }\n}\n"});
    }
    for (const PackagedSource& source : sources) {
        Write(root + source.path, source.text);
        project.paths << root + source.path;
        project.relative << source.path;
    }
    return project;
}

// Whether a group of rows is to be run: all of them unless BENCH_PACKAGED_ROWS names some.
bool Wanted(const char* pszGroup)
{
    const QByteArray rows = qgetenv("BENCH_PACKAGED_ROWS");
    return rows.isEmpty() || rows.split(',').contains(QByteArray(pszGroup));
}

void Print(const char* pszKey, const std::vector<double>& values, const char* pszAgainst,
           const std::vector<double>& against)
{
    std::printf("%s_ms median %.0f\n", pszKey, Median(values));
    std::printf("%s_ratio %.3f\n", pszKey, Median(values) / Median(against));
    std::printf("(%s against %s)\n", pszKey, pszAgainst);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[])
{
    const int nRounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir config;
    UseOwnSession(config);
    qunsetenv("CLASSPATH");
    QApplication qtApp(argc, argv);
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (javac.isEmpty()) {
        std::fprintf(stderr, "javac not found\n");
        return 1;
    }
    CDravoltApp app;
    if (!app.InitInstance())
        return 1;
    QTemporaryDir dir;
    const Project clean = WriteProject(dir.filePath(QStringLiteral("clean/src/")), {});
    const Project faulty =
        WriteProject(dir.filePath(QStringLiteral("faulty/src/")), {true, true, true});
    std::printf("sources %lld in 17 packages\n", static_cast<long long>(clean.paths.size()));
    std::fflush(stdout);
    const QString out = dir.filePath(QStringLiteral("out"));
    auto javacAll = [&](const Project& project) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return TimeProcess(javac, project.root,
                           QStringList{QStringLiteral("-d"), out} + project.relative);
    };
    const QString mainClass = QStringLiteral("App.java");

    std::vector<double> oneJavac, warm, first, oneJavacErrors, warmErrors;
    for (int round = -1; round < nRounds && Wanted("rebuild"); ++round) {
        // The first after opening.
        RemoveClassFiles(clean.root);
        const double javacMs = javacAll(clean);
        RemoveClassFiles(clean.root);
        OpenProject(app, clean.paths, mainClass);
        const double firstMs = TimeCommand(ID_BUILD_REBUILDALL);
        if (CountClassFiles(clean.root) < clean.paths.size())
            return 2;
        // Warm.
        RemoveClassFiles(clean.root);
        const double warmMs = TimeCommand(ID_BUILD_REBUILDALL);
        // Three errors, warm.
        RemoveClassFiles(faulty.root);
        const double javacErrorsMs = javacAll(faulty);
        OpenProject(app, faulty.paths, mainClass);
        TimeCommand(ID_BUILD_REBUILDALL); // the service of this root starts
        RemoveClassFiles(faulty.root);
        const double warmErrorsMs = TimeCommand(ID_BUILD_REBUILDALL);
        if (round < 0)
            continue; // the JVM's files in the page cache, javac's classes read once
        oneJavac.push_back(javacMs);
        first.push_back(firstMs);
        warm.push_back(warmMs);
        oneJavacErrors.push_back(javacErrorsMs);
        warmErrors.push_back(warmErrorsMs);
    }
    if (Wanted("rebuild")) {
        std::printf("javac_d_ms median %.0f\n", Median(oneJavac));
        std::printf("javac_d_errors_ms median %.0f\n", Median(oneJavacErrors));
        Print("rebuild_packaged_warm", warm, "one javac -d", oneJavac);
        Print("rebuild_packaged_first", first, "one javac -d", oneJavac);
        Print("rebuild_packaged_errors", warmErrors, "one javac -d with the errors",
              oneJavacErrors);
    }

    // F7 on a source in the middle of the program, all class files in place.
    if (Wanted("f7")) {
        RemoveClassFiles(clean.root);
        javacAll(clean);
        QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile::copy(file, clean.root + file.mid(out.size() + 1));
        }
        const QString leaf = QStringLiteral("p08/C8x3.java");
        const QStringList plainArgs = {QStringLiteral("-sourcepath"), QStringLiteral("."),
                                       QStringLiteral("-classpath"), QStringLiteral("."), leaf};
        app.OpenDocumentFile(clean.root + leaf);
        std::vector<double> plain, f7First, f7Later, f7Warm;
        for (int round = 0; round < nRounds * 2; ++round) {
            plain.push_back(TimeProcess(javac, clean.root, plainArgs));
            OpenProject(app, clean.paths, mainClass);
            f7First.push_back(TimeCommand(ID_BUILD_COMPILE));
            OpenProject(app, clean.paths, mainClass);
            Pause(1000);
            f7Later.push_back(TimeCommand(ID_BUILD_COMPILE));
            f7Warm.push_back(TimeCommand(ID_BUILD_COMPILE));
        }
        std::printf("javac_one_source_ms median %.0f\n", Median(plain));
        Print("f7_first_at_once", f7First, "a plain javac", plain);
        Print("f7_first_after_1s", f7Later, "a plain javac", plain);
        Print("f7_warm", f7Warm, "a plain javac", plain);
    }

    // 200 independent sources, the first Rebuild All after opening.
    if (Wanted("200")) {
        const QString folder = dir.filePath(QStringLiteral("independent/"));
        QStringList paths, names;
        for (int i = 0; i < 200; ++i) {
            const QByteArray name = "S" + QByteArray::number(i);
            Write(folder + QString::fromLatin1(name) + QStringLiteral(".java"),
                  "public class " + name + " {\n    int value = " + QByteArray::number(i) +
                      ";\n    int twice() { return value * 2; }\n}\n");
            paths << folder + QString::fromLatin1(name) + QStringLiteral(".java");
            names << QString::fromLatin1(name) + QStringLiteral(".java");
        }
        std::vector<double> plain, firstRebuild;
        for (int round = 0; round < nRounds; ++round) {
            RemoveClassFiles(folder);
            plain.push_back(TimeProcess(javac, folder, names));
            RemoveClassFiles(folder);
            OpenProject(app, paths, QStringLiteral("S0.java"));
            firstRebuild.push_back(TimeCommand(ID_BUILD_REBUILDALL));
        }
        std::printf("javac_200_ms median %.0f\n", Median(plain));
        Print("rebuild_200_first", firstRebuild, "one javac", plain);
    }

    // Once: javac per file, the warm compiler off.
    if (Wanted("perfile") && Wanted("rebuild")) {
        g_pMainFrame->Build().Toolchain().SetWarmCompilerEnabled(false);
        RemoveClassFiles(clean.root);
        OpenProject(app, clean.paths, mainClass);
        const std::vector<double> perFile{TimeCommand(ID_BUILD_REBUILDALL)};
        Print("rebuild_packaged_per_file", perFile, "one javac -d", oneJavac);
    }
    g_pMainFrame->close();
    app.ExitInstance();
    return 0;
}
