// Go to Definition and Find Usages on a generated program in packages (264 sources in 17
// packages, hub classes that most sources use, one source of about 9,000 lines), in the
// main window as its user meets them: from F12 on a call of the hub's method to the
// declaration's editor in front with the caret on it, and from Shift+F12 on the hub's
// method to the Usages pane filled with its usages. Beside them, in the same run and
// taking turns: javac's own parse and attribution of the long source in the same warm
// service (its diagnostics), which no answer about that source can beat, and rg -w over
// the sources, the textual search a user would run instead of Find Usages.
//
//   bench_navigation [ROUNDS]        (QT_QPA_PLATFORM=offscreen, or under an X server)
//
// Prints "key median value" lines and the ratios.

#include "BenchFigures.h"

#include "../tests/support/PackagedProject.h"
#include "analysis/CAnalysisService.h"
#include "analysis/CCodeNavigation.h"
#include "analysis/CLiveAnalysis.h"
#include "analysis/CUsagesWnd.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Runs the event loop until done() holds; false after a minute.
bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QString ActivePath()
{
    CDravoltView* pView = g_pMainFrame->Navigation().ActiveEditor();
    return pView && pView->GetDocument() ? pView->GetDocument()->GetPathName() : QString();
}

void Print(const char* pszKey, const std::vector<double>& values, const char* pszAgainst,
           const std::vector<double>& against)
{
    std::printf("%s_ms median %.0f\n", pszKey, Median(values));
    std::printf("%s_p90_ms %.0f\n", pszKey, Percentile(values, 0.9));
    if (!against.empty()) {
        std::printf("%s_ratio %.3f\n", pszKey, Median(values) / Median(against));
        std::printf("(%s against %s)\n", pszKey, pszAgainst);
    }
    std::fflush(stdout);
}
} // namespace

int main(int argc, char* argv[])
{
    const int nRounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir config;
    UseOwnSession(config);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config.path()));
    qunsetenv("CLASSPATH");
    QApplication qtApp(argc, argv);
    CDravoltApp app;
    if (!app.InitInstance())
        return 1;

    // The program: 17 packages of 15 sources, one of them about 9,000 lines long, with
    // five sources more in the last package to make the 264.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src/"));
    QStringList paths;
    for (const PackagedSource& source : PackagedProject(17, 15, 1, 2950)) {
        Write(root + source.path, source.text);
        paths << root + source.path;
    }
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "Extra" + QByteArray::number(i);
        Write(root + QStringLiteral("p16/%1.java").arg(QString::fromLatin1(name)),
              "package p16;\n\nimport p00.Hub;\n\npublic class " + name +
                  " {\n    int weight() { return Hub.scale(" + QByteArray::number(i) + "); }\n}\n");
        paths << root + QStringLiteral("p16/%1.java").arg(QString::fromLatin1(name));
    }
    QString longest;
    qint64 nLongest = 0;
    for (const QString& path : paths) {
        if (QFileInfo(path).size() > nLongest) {
            nLongest = QFileInfo(path).size();
            longest = path;
        }
    }
    int nLines = 0;
    {
        QFile file(longest);
        if (file.open(QIODevice::ReadOnly))
            nLines = int(file.readAll().count('\n'));
    }
    std::printf("sources %lld in 17 packages; the longest %s, %d lines\n",
                static_cast<long long>(paths.size()), qPrintable(QFileInfo(longest).fileName()),
                nLines);

    CProject* pProject = app.m_pProject;
    pProject->m_fileList.RemoveAll();
    pProject->m_bOpen = TRUE;
    for (const QString& path : paths)
        pProject->m_fileList.AddTail(path);
    pProject->m_strMainClass = QStringLiteral("App.java");

    // F12 from the long source's call of Hub.scale; Shift+F12 on the hub's declaration.
    CDravoltView* pLong = CEditorPlaces::OpenEditor(longest);
    const QString hub = root + QStringLiteral("p00/Hub.java");
    CDravoltView* pHub = CEditorPlaces::OpenEditor(hub);
    if (!pLong || !pHub)
        return 2;
    const long nCall = pLong->GetBytes().lastIndexOf("Hub.scale(") + 5;
    // The declaration's name, where F12 puts the caret.
    const long nDeclaration = pHub->GetBytes().indexOf("int scale(") + 4;
    CCodeNavigation& navigation = g_pMainFrame->Navigation();
    CLiveAnalysis& analysis = g_pMainFrame->Analysis();
    CAnalysisService& service = analysis.Service();
    const QStringList diagnoseFields = QStringList{longest} + CLiveAnalysis::CompileFields(longest);
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));

    std::vector<double> define, usages, diagnose, grep;
    int nUsages = 0;
    for (int round = -1; round < nRounds; ++round) {
        // javac's parse and attribution of the long source, in the same service.
        QElapsedTimer timer;
        bool bAnswered = false;
        analysis.SendText(pLong);
        timer.start();
        service.Request("diagnose", diagnoseFields,
                        [&bAnswered](const AnalysisReply&) { bAnswered = true; });
        if (!WaitUntil([&] { return bAnswered; }))
            return 3;
        const double diagnoseMs = timer.nsecsElapsed() / 1e6;

        // F12: the hub's editor in front with the caret on the declaration.
        CEditorPlaces::ShowEditor(pLong);
        pLong->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, nCall);
        pHub->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0);
        QApplication::processEvents();
        timer.start();
        g_pMainFrame->ExecuteCommand(ID_ANALYSIS_GOTO_DEFINITION);
        if (!WaitUntil([&] {
                return ActivePath() == hub &&
                       pHub->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) == nDeclaration;
            }))
            return 4;
        const double defineMs = timer.nsecsElapsed() / 1e6;

        // Shift+F12: the Usages pane filled.
        pHub->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, nDeclaration);
        bool bUsages = false;
        const QMetaObject::Connection connection = QObject::connect(
            &navigation, &CCodeNavigation::UsagesDone, [&bUsages] { bUsages = true; });
        timer.start();
        g_pMainFrame->ExecuteCommand(ID_ANALYSIS_FIND_USAGES);
        if (!WaitUntil([&] { return bUsages; }))
            return 5;
        const double usagesMs = timer.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);
        nUsages = 0;
        for (int i = 0; i < navigation.UsagesPane().topLevelItemCount(); ++i)
            nUsages += navigation.UsagesPane().topLevelItem(i)->childCount();

        // rg -w over the same sources.
        double grepMs = 0;
        if (!rg.isEmpty()) {
            QProcess process;
            process.setWorkingDirectory(root);
            timer.start();
            process.start(rg, {QStringLiteral("-w"), QStringLiteral("-n"), QStringLiteral("scale"),
                               QStringLiteral(".")});
            process.waitForFinished(-1);
            grepMs = timer.nsecsElapsed() / 1e6;
        }
        if (round < 0)
            continue; // the first round reads javac's classes and the sources once
        diagnose.push_back(diagnoseMs);
        define.push_back(defineMs);
        usages.push_back(usagesMs);
        if (!rg.isEmpty())
            grep.push_back(grepMs);
    }
    std::printf("usages of Hub.scale: %d\n", nUsages);
    Print("javac_attribute_long", diagnose, "", {});
    Print("goto_definition", define, "javac's attribution of the long source", diagnose);
    Print("find_usages_hub", usages, "rg -w", grep);
    if (!grep.empty())
        Print("rg_word", grep, "", {});
    return 0;
}
