// The debugger and Run Tests against what a user would run by hand, alternately in one
// run:
// - Debug to the first breakpoint in main (the program started with the JDWP agent,
//   connected, the breakpoint set, the stop reported), against a plain `java` start of
//   the same class to its end: with the debugger's service prepared, as Debug Main Class
//   starts it while the sources compile, and with it started cold;
// - a step over, from the command to the new line marked in an editor;
// - the Variables pane filled with a frame of 50 locals;
// - Run Tests of 200 small tests (20 classes of 10) to the runner's end, against the
//   JUnit console launcher on the same class folder.
// The classes are compiled once before (javac -g), as Debug Main Class and Run Tests
// compile them first in any case. Prints the medians and their ratios, and the load
// average before and after (the machine may be shared).
//
//   bench_debug [ROUNDS]        (QT_QPA_PLATFORM=offscreen, or under an X server)

#include "BenchFigures.h"

#include "build/CJavaToolchain.h"
#include "debug/CConsoleWnd.h"
#include "debug/CDebugSession.h"
#include "debug/CVariablesWnd.h"
#include "testing/CTestRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int kDeadlineMs = 120000;
constexpr int kLocals = 50;
constexpr int kSteps = 10;
constexpr int kTestClasses = 20;
constexpr int kTestsPerClass = 10;

bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kDeadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Main: its first line (3) the first breakpoint; 50 locals, then kSteps lines to step.
QByteArray MainSource(int* pLocalsLine)
{
    QByteArray text = "public class Main {\n"
                      "    public static void main(String[] args) {\n"
                      "        int start = 0;\n";
    int nLine = 4;
    for (int i = 1; i < kLocals; ++i, ++nLine)
        text += "        int v" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    *pLocalsLine = nLine;
    for (int i = 0; i <= kSteps; ++i, ++nLine)
        text += "        start += v" + QByteArray::number(i % (kLocals - 1) + 1) + ";\n";
    text += "    }\n}\n";
    return text;
}

QByteArray TestSource(int nClass)
{
    QByteArray text = "import org.junit.jupiter.api.Test;\n"
                      "import static org.junit.jupiter.api.Assertions.*;\n"
                      "public class Small" +
                      QByteArray::number(nClass) + "Test {\n";
    for (int i = 0; i < kTestsPerClass; ++i)
        text += "    @Test void sum" + QByteArray::number(i) + "() { assertEquals(" +
                QByteArray::number(2 * i) + ", " + QByteArray::number(i) + " + " +
                QByteArray::number(i) + "); }\n";
    return text + "}\n";
}

// The machine's load average over the last minute: the figures depend on it.
QByteArray LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : "?";
}

// A program to its end, in ms; -1 when it failed.
double RunToEnd(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(kDeadlineMs) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAll().left(2000).constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int nRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString java = CJavaToolchain::ToolPath(JavaTool::Interpreter);
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    const QString junit = CTestRun::JUnitJar();
    if (java.isEmpty() || javac.isEmpty() || CDebugSession::ServiceJar().isEmpty()) {
        std::fprintf(stderr, "no JDK, or the debugger's service is not built\n");
        return 1;
    }
    QTemporaryDir dir;
    int nLocalsLine = 0;
    const QByteArray mainText = MainSource(&nLocalsLine);
    Write(dir.filePath(QStringLiteral("Main.java")), mainText);
    if (RunToEnd(javac, {QStringLiteral("-g"), QStringLiteral("Main.java")}, dir.path()) < 0)
        return 1;
    const bool bTests = !junit.isEmpty() && !CTestRun::RunnerJar().isEmpty();
    const QString tests = dir.filePath(QStringLiteral("tests"));
    if (bTests) {
        QDir().mkpath(tests);
        QStringList args = {QStringLiteral("-g"), QStringLiteral("-cp"), junit};
        for (int i = 0; i < kTestClasses; ++i) {
            const QString name = QStringLiteral("Small%1Test.java").arg(i);
            Write(tests + u'/' + name, TestSource(i));
            args << name;
        }
        if (RunToEnd(javac, args, tests) < 0)
            return 1;
    }

    // The editor where the stopped line is marked.
    QsciScintilla editor;
    editor.setText(QString::fromUtf8(mainText));
    editor.markerDefine(QsciScintilla::RightArrow, 25);
    CVariablesWnd variables;

    const QByteArray loadBefore = LoadAverage();
    std::vector<double> plain, debug, cold, step, vars, runTests, console;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        plain.push_back(RunToEnd(java, {QStringLiteral("-cp"), dir.path(), QStringLiteral("Main")},
                                 dir.path()));
        {
            CConsoleWnd coldConsole;
            CDebugSession coldSession;
            QElapsedTimer coldTimer;
            bool bStopped = false;
            QObject::connect(&coldSession, &CDebugSession::Stopped, [&] {
                if (!bStopped)
                    cold.push_back(double(coldTimer.nsecsElapsed()) / 1e6);
                bStopped = true;
            });
            coldSession.SetBreakpoint(DebugBreakpoint{1, QStringLiteral("Main.java"), 3, {}, 0});
            CDebugSession::Launch launch;
            launch.java = java;
            launch.args = {QStringLiteral("-cp"), dir.path(), QStringLiteral("Main")};
            launch.workDir = dir.path();
            coldTimer.start();
            if (!coldSession.Start(launch, &coldConsole) || !WaitFor([&] { return bStopped; }))
                return 1;
            coldSession.Stop();
        }

        CConsoleWnd consoleWnd;
        CDebugSession session;
        int nStops = 0;
        QElapsedTimer timer;
        double nMarked = 0;
        QObject::connect(&session, &CDebugSession::Stopped, [&](const DebugStop& stop) {
            editor.markerDeleteAll(25);
            editor.markerAdd(stop.nLine - 1, 25);
            nMarked = double(timer.nsecsElapsed()) / 1e6;
            ++nStops;
        });
        session.SetBreakpoint(DebugBreakpoint{1, QStringLiteral("Main.java"), 3, {}, 0});
        session.SetBreakpoint(DebugBreakpoint{2, QStringLiteral("Main.java"), nLocalsLine, {}, 0});
        CDebugSession::Launch launch;
        launch.java = java;
        launch.args = {QStringLiteral("-cp"), dir.path(), QStringLiteral("Main")};
        launch.workDir = dir.path();
        // Prepared while the sources would compile.
        session.Prepare(java);
        if (!WaitFor([&] { return session.IsPrepared(); }))
            return 1;
        timer.start();
        if (!session.Start(launch, &consoleWnd) || !WaitFor([&] { return nStops == 1; })) {
            std::fprintf(stderr, "no stop at main's first line\n");
            return 1;
        }
        debug.push_back(nMarked);

        // On to the line after the 50 locals: the Variables pane filled.
        session.Resume();
        if (!WaitFor([&] { return nStops == 2; }))
            return 1;
        variables.SetSession(&session);
        timer.start();
        variables.ShowFrame(0);
        if (!WaitFor([&] { return variables.topLevelItemCount() >= kLocals + 1; })) {
            std::fprintf(stderr, "the Variables pane showed %d rows\n",
                         variables.topLevelItemCount());
            return 1;
        }
        vars.push_back(double(timer.nsecsElapsed()) / 1e6);

        for (int i = 0; i < kSteps; ++i) {
            const int nBefore = nStops;
            timer.start();
            session.Step(CDebugSession::StepKind::Over);
            if (!WaitFor([&] { return nStops > nBefore; }))
                return 1;
            step.push_back(nMarked);
        }
        variables.SetSession(nullptr);
        session.Stop();

        if (bTests) {
            CTestRun run;
            bool bDone = false;
            QObject::connect(&run, &CTestRun::Done, [&] { bDone = true; });
            CTestRun::Setup setup;
            setup.java = java;
            setup.classPath = {tests};
            setup.selectors = {QStringLiteral("--classes"), tests};
            setup.workDir = tests;
            timer.start();
            QString error;
            if (!run.Start(setup, &error) || !WaitFor([&] { return bDone; }) ||
                run.Count(TestResult::Status::Passed) != kTestClasses * kTestsPerClass) {
                std::fprintf(stderr, "Run Tests: %s, %d passed\n", qPrintable(error),
                             run.Count(TestResult::Status::Passed));
                return 1;
            }
            runTests.push_back(double(timer.nsecsElapsed()) / 1e6);
            console.push_back(
                RunToEnd(java,
                         {QStringLiteral("-jar"), junit, QStringLiteral("-cp"), tests,
                          QStringLiteral("--scan-class-path"), QStringLiteral("--disable-banner")},
                         tests));
        }
    }
    const double nPlain = Median(plain), nDebug = Median(debug);
    std::printf("java_start_ms median %.0f\n", nPlain);
    std::printf("debug_to_first_breakpoint_ms median %.0f\n", nDebug);
    std::printf("debug_start_ratio %.3f\n", nDebug / nPlain);
    std::printf("debug_cold_to_first_breakpoint_ms median %.0f\n", Median(cold));
    std::printf("debug_cold_start_ratio %.3f\n", Median(cold) / nPlain);
    std::printf("step_to_line_marked_ms median %.1f\n", Median(step));
    std::printf("step_to_line_marked_worst_ms %.1f\n", *std::max_element(step.begin(), step.end()));
    std::printf("variables_50_locals_ms median %.1f\n", Median(vars));
    if (bTests) {
        const double nRun = Median(runTests), nConsole = Median(console);
        std::printf("run_tests_200_ms median %.0f\n", nRun);
        std::printf("junit_console_200_ms median %.0f\n", nConsole);
        std::printf("run_tests_ratio %.3f\n", nRun / nConsole);
    }
    std::printf("load_average_before %s\n", loadBefore.constData());
    std::printf("load_average_after %s\n", LoadAverage().constData());
    return 0;
}
