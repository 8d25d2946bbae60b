// The code model on a program in packages of real size (264 sources in 17 packages, hub
// classes most sources use, one source of about 9,000 lines), that source open in an
// editor with live analysis on: the diagnostics shown after the last key, the completion
// list shown after Ctrl+Space, the longest stall of the event loop while ten keys a
// second are typed into that source (a '.' among them opening the list), the service's
// memory; against javac's own parse and attribution of that source (a javac process that
// stops after attribution).
//
//   bench_analysis [ROUNDS]        (QT_QPA_PLATFORM=offscreen, or under an X server)

#include "BenchFigures.h"

#include "../tests/support/PackagedProject.h"
#include "analysis/CAnalysisService.h"
#include "analysis/CCompletion.h"
#include "analysis/CLiveAnalysis.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "build/CJavaToolchain.h"
#include "editor/CDravoltView.h"
#include "framework/CDocument.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Runs the event loop until done() or nMs have passed; whether done() came.
bool WaitFor(const std::function<bool()>& done, int nMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > nMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A line of the status file of a process ("VmHWM"), in MB.
double StatusMB(pid_t pid, const char* key)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// This process's own memory in MB: "Pss:" of smaps_rollup (its share of what it maps,
// libraries split among the processes using them) or "VmRSS:" of status.
double SelfMB(const char* file, const char* key)
{
    QFile status(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

void Type(CDravoltView* pView, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(pView, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(pView, &release);
    }
}

long LineStart(CDravoltView* pView, int nLine)
{
    return pView->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
}
} // namespace

int main(int argc, char* argv[])
{
    const int nRounds = argc > 1 ? std::max(3, atoi(argv[1]) * 4) : 20;
    QTemporaryDir config;
    UseOwnSession(config);
    qunsetenv("CLASSPATH");
    QApplication qtApp(argc, argv);
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (javac.isEmpty()) {
        std::fprintf(stderr, "javac not found\n");
        return 1;
    }
    // The program: 259 sources of the generated shape with one of about 9,000 lines,
    // and five more in the last package.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src/"));
    std::vector<PackagedSource> sources = PackagedProject(17, 15, 1, 2950);
    for (int i = 0; i < 5; ++i)
        sources.push_back({QStringLiteral("p16/Extra%1.java").arg(i),
                           "package p16;\n\nimport p00.Hub;\n\npublic class Extra" +
                               QByteArray::number(i) + " {\n    int f() { return Hub.scale(" +
                               QByteArray::number(i) + "); }\n}\n"});
    QStringList paths;
    QString big;
    int nBigLines = 0;
    for (const PackagedSource& source : sources) {
        Write(root + source.path, source.text);
        paths << root + source.path;
        const int nLines = int(source.text.count('\n'));
        if (nLines > nBigLines) {
            nBigLines = nLines;
            big = source.path;
        }
    }
    std::printf("sources %lld in 17 packages\nlong_source %s\nlong_source_lines %d\n",
                static_cast<long long>(sources.size()), qPrintable(big), nBigLines);
    std::fflush(stdout);

    // javac's own parse and attribution of the long source, as a process of its own.
    std::vector<double> javacMs;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setWorkingDirectory(root);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(javac, {QStringLiteral("-proc:none"), QStringLiteral("-implicit:none"),
                              QStringLiteral("-XDshould-stop.ifNoError=FLOW"),
                              QStringLiteral("-sourcepath"), QStringLiteral("."),
                              QStringLiteral("-d"), out, big});
        process.waitForFinished(-1);
        javacMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    CDravoltApp app;
    if (!app.InitInstance())
        return 1;
    CProject* pProject = app.m_pProject;
    pProject->m_bOpen = TRUE;
    for (const QString& path : paths)
        pProject->m_fileList.AddTail(path);
    // The editor's own memory: the long source open, first with Live Analysis off (no
    // service, no request made), then with it on once all of it has run, then off again.
    CLiveAnalysis& analysis = g_pMainFrame->Analysis();
    analysis.SetEnabled(false);
    const double startPss = SelfMB("smaps_rollup", "Pss:");
    CDocument* pDoc = app.OpenDocumentFile(root + big);
    if (!pDoc)
        return 1;
    auto* pView = dynamic_cast<CDravoltView*>(pDoc->GetFirstView());
    g_pMainFrame->activateWindow();
    pView->setFocus();
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, LineStart(pView, 10));
    Type(pView, QStringLiteral(" "));
    WaitFor([] { return false; }, 1000); // painted, and whatever follows the key done
    const double offPss = SelfMB("smaps_rollup", "Pss:");
    const double offRss = SelfMB("status", "VmRSS:");
    analysis.SetEnabled(true);
    CCompletion& completion = g_pMainFrame->Completion();
    int nShown = 0;
    QObject::connect(&analysis, &CLiveAnalysis::DiagnosticsShown, [&](CDravoltView* p) {
        if (p == pView)
            ++nShown;
    });
    // The first analysis, with the service's start.
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, LineStart(pView, 10));
    Type(pView, QStringLiteral(" "));
    if (!WaitFor([&] { return nShown > 0; }, 180000)) {
        std::fprintf(stderr, "no diagnostics\n");
        return 1;
    }

    // Diagnostics: a key typed into a method's body, and the time to them shown.
    const int nBodyLine = 40; // inside the source's first methods
    std::vector<double> diagnosticsMs;
    for (int round = 0; round < nRounds; ++round) {
        const long nAt = pView->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nBodyLine);
        pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, nAt);
        const int nBefore = nShown;
        QElapsedTimer timer;
        timer.start();
        Type(pView, round % 2 == 0 ? QStringLiteral(" ") : QStringLiteral("x"));
        if (!WaitFor([&] { return nShown > nBefore; }, 60000))
            break;
        QCoreApplication::processEvents(); // the paint of the marks
        diagnosticsMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    // Completion: Ctrl+Space after "Hub." on a line of its own in a method's body.
    const long nLineEnd =
        pView->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nBodyLine);
    pView->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, nLineEnd);
    pView->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    pView->insert(QStringLiteral("        int v = Hub."));
    pView->SendScintilla(QsciScintillaBase::SCI_LINEEND);
    std::vector<double> completionMs;
    for (int round = 0; round < nRounds + 1; ++round) {
        int nLists = 0;
        const auto connection =
            QObject::connect(&completion, &CCompletion::ListShown, [&] { ++nLists; });
        QElapsedTimer timer;
        timer.start();
        g_pMainFrame->ExecuteCommand(ID_EDIT_COMPLETE_WORD);
        const bool bShown = WaitFor([&] { return nLists > 0; }, 60000);
        QObject::disconnect(connection);
        if (!bShown)
            break;
        QCoreApplication::processEvents();
        if (round > 0) // the first also waits for the editor's text to reach the service
            completionMs.push_back(timer.nsecsElapsed() / 1e6);
        completion.Close();
    }

    // Ten keys a second with everything on; the event loop's longest stall.
    QElapsedTimer loopClock;
    loopClock.start();
    qint64 nLast = loopClock.nsecsElapsed();
    std::vector<double> gaps;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = loopClock.nsecsElapsed();
        gaps.push_back((now - nLast) / 1e6);
        nLast = now;
    });
    const QString typing = QStringLiteral("int w = Hub.scale(seed) + names.size(); ");
    int nTyped = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        Type(pView, typing.mid(nTyped % typing.size(), 1));
        ++nTyped;
    });
    pView->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    tick.start(1);
    keys.start(100);
    WaitFor([&] { return nTyped >= 120; }, 60000);
    keys.stop();
    WaitFor([] { return false; }, 1000); // the last analysis shown
    tick.stop();
    gaps.erase(gaps.begin());

    const pid_t service = analysis.Service().ProcessId();
    const double serviceRss = service > 0 ? StatusMB(service, "VmRSS:") : 0;
    const double servicePeak = service > 0 ? StatusMB(service, "VmHWM:") : 0;
    const double onPss = SelfMB("smaps_rollup", "Pss:");
    const double onRss = SelfMB("status", "VmRSS:");
    analysis.SetEnabled(false);
    WaitFor([] { return false; }, 1000); // the service ended, the marks cleared
    const double offAgainPss = SelfMB("smaps_rollup", "Pss:");
    QFile loadFile(QStringLiteral("/proc/loadavg"));
    const QByteArray load =
        loadFile.open(QIODevice::ReadOnly) ? loadFile.readAll().split(' ').value(0) : "?";

    std::printf("javac_parse_attribute_ms median %.1f\n", Percentile(javacMs, 0.5));
    std::printf("diagnostics_after_key_ms median %.1f\n", Percentile(diagnosticsMs, 0.5));
    std::printf("diagnostics_after_key_p90_ms %.1f\n", Percentile(diagnosticsMs, 0.9));
    std::printf("diagnostics_analysis_ms median %.1f\n",
                Percentile(diagnosticsMs, 0.5) - CLiveAnalysis::kPauseMs);
    std::printf("completion_ms median %.1f\n", Percentile(completionMs, 0.5));
    std::printf("completion_p90_ms %.1f\n", Percentile(completionMs, 0.9));
    std::printf("typing_keys %d\n", nTyped);
    std::printf("typing_longest_stall_ms %.1f\n", Percentile(gaps, 1.0));
    std::printf("typing_p99_stall_ms %.1f\n", Percentile(gaps, 0.99));
    std::printf("service_rss_mb %.0f\n", serviceRss);
    std::printf("service_peak_mb %.0f\n", servicePeak);
    std::printf("editor_before_open_pss_mb %.1f\n", startPss);
    std::printf("editor_off_pss_mb %.1f\n", offPss);
    std::printf("editor_on_pss_mb %.1f\n", onPss);
    std::printf("editor_off_again_pss_mb %.1f\n", offAgainPss);
    std::printf("editor_off_rss_mb %.1f\n", offRss);
    std::printf("editor_on_rss_mb %.1f\n", onRss);
    std::printf("load_average %s\n", load.constData());
    std::printf("rounds %zu %zu\n", diagnosticsMs.size(), completionMs.size());
    return 0;
}
