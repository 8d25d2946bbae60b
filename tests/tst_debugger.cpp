// The debugger against the real JDK: breakpoints hit, pending and on lines without code;
// step over, into and out across two classes; the variables of a frame (primitives, a
// string, a boxed value, an array, an object with a cycle, toString()); conditions and
// hit counts; an exception nothing catches; Stop. The program runs in a Console pane.

#include "build/CJavaToolchain.h"
#include "debug/CConsoleWnd.h"
#include "debug/CDebugSession.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int kDeadlineMs = 120000;

const char kMain[] = "public class Main {\n"                                     // 1
                     "    int count;\n"                                          // 2
                     "    Main next;\n"                                          // 3
                     "    public static void main(String[] args) {\n"            // 4
                     "        int n = 7;\n"                                      // 5
                     "        String s = \"h\u00e9llo\\t\\\"x\\\"\";\n"          // 6
                     "        int[] a = {1, 2, 3};\n"                            // 7
                     "        Main m = new Main();\n"                            // 8
                     "        m.next = m;\n"                                     // 9
                     "        Integer boxed = 42;\n"                             // 10
                     "        int total = Helper.twice(n);\n"                    // 11
                     "        for (int i = 0; i < 5; i++)\n"                     // 12
                     "            total += i;\n"                                 // 13
                     "        System.out.println(\"total=\" + total);\n"         // 14
                     "        if (args.length > 0)\n"                            // 15
                     "            throw new IllegalStateException(\"asked\");\n" // 16
                     "    }\n"                                                   // 17
                     "}\n";
const char kHelper[] = "public class Helper {\n"         // 1
                       "    static int twice(int x) {\n" // 2
                       "        int y = x * 2;\n"        // 3
                       "        return y;\n"             // 4
                       "    }\n"                         // 5
                       "}\n";

// A program in a package that calls two classes of one name in two packages.
const char kStart[] = "package app;\n"                                    // 1
                      "public class Start {\n"                            // 2
                      "    public static void main(String[] args) {\n"    // 3
                      "        int a = Same.value();\n"                   // 4
                      "        int b = lib.Same.value();\n"               // 5
                      "        System.out.println(\"sum=\" + (a + b));\n" // 6
                      "    }\n"                                           // 7
                      "}\n";
const char kAppSame[] = "package app;\n"                    // 1
                        "public class Same {\n"             // 2
                        "    public static int value() {\n" // 3
                        "        return 1;\n"               // 4
                        "    }\n"                           // 5
                        "}\n";
const char kLibSame[] = "package lib;\n"                    // 1
                        "public class Same {\n"             // 2
                        "    public static int value() {\n" // 3
                        "        return 2;\n"               // 4
                        "    }\n"                           // 5
                        "}\n";

// A program with a second thread that waits, and a main thread that spins for ever.
const char kThreads[] =
    "public class Threads {\n"                                                      // 1
    "    static volatile boolean s_ready;\n"                                        // 2
    "    public static void main(String[] args) {\n"                                // 3
    "        Thread worker = new Thread(Threads::work, \"worker\");\n"              // 4
    "        worker.setDaemon(true);\n"                                             // 5
    "        worker.start();\n"                                                     // 6
    "        while (!s_ready) Thread.onSpinWait();\n"                               // 7
    "        long spins = 0;\n"                                                     // 8
    "        while (true) spins++;\n"                                               // 9
    "    }\n"                                                                       // 10
    "    static void work() {\n"                                                    // 11
    "        int depth = 3;\n"                                                      // 12
    "        synchronized (Threads.class) {\n"                                      // 13
    "            s_ready = true;\n"                                                 // 14
    "            try { Threads.class.wait(); } catch (InterruptedException e) {}\n" // 15
    "        }\n"                                                                   // 16
    "    }\n"                                                                       // 17
    "}\n";

struct Run {
    CConsoleWnd console;
    CDebugSession session;
    QSignalSpy stopped{&session, &CDebugSession::Stopped};
    QSignalSpy listed{&session, &CDebugSession::ThreadsListed};
    QSignalSpy ended{&session, &CDebugSession::Ended};
    QSignalSpy breakpoints{&session, &CDebugSession::BreakpointChanged};
    QSignalSpy conditions{&session, &CDebugSession::ConditionFailed};

    // Waits for the next stop and its threads; the stop it reports.
    DebugStop NextStop()
    {
        const int nBefore = stopped.count(), nListedBefore = listed.count();
        if (!QTest::qWaitFor(
                [&] {
                    return (stopped.count() > nBefore && listed.count() > nListedBefore) ||
                           ended.count() > 0;
                },
                kDeadlineMs) ||
            stopped.count() == nBefore || listed.count() == nListedBefore)
            return DebugStop();
        return session.LastStop();
    }
    bool WaitForEnd()
    {
        return QTest::qWaitFor([&] { return ended.count() > 0 && !console.IsRunning(); },
                               kDeadlineMs);
    }
    std::vector<DebugVariable> Variables(int nFrame)
    {
        std::vector<DebugVariable> result;
        bool bDone = false;
        session.RequestVariables(nFrame,
                                 [&](const std::vector<DebugVariable>& items, const QString&) {
                                     result = items;
                                     bDone = true;
                                 });
        return QTest::qWaitFor([&] { return bDone; }, kDeadlineMs) ? result
                                                                   : std::vector<DebugVariable>();
    }
    std::vector<DebugVariable> Children(qint64 nId)
    {
        std::vector<DebugVariable> result;
        bool bDone = false;
        session.RequestChildren(nId, [&](const std::vector<DebugVariable>& items, const QString&) {
            result = items;
            bDone = true;
        });
        return QTest::qWaitFor([&] { return bDone; }, kDeadlineMs) ? result
                                                                   : std::vector<DebugVariable>();
    }
};

const DebugVariable* Find(const std::vector<DebugVariable>& vars, const QString& name)
{
    for (const DebugVariable& var : vars) {
        if (var.name == name)
            return &var;
    }
    return nullptr;
}

DebugBreakpoint At(int nId, const QString& source, int nLine, const QString& condition = {},
                   int nHits = 0)
{
    return DebugBreakpoint{nId, source, nLine, condition, nHits};
}
} // namespace

class TestDebugger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void breakpointAndVariables();
    void stepping();
    void conditions_data();
    void conditions();
    void breakpointStates();
    void samePackageOnly();
    void uncaughtException();
    void stop();
    void foreignConnectionRefused();
    void threadsAndPause();
    void preparedService();

private:
    CDebugSession::Launch Launch(const QStringList& programArgs = {}) const;

    QTemporaryDir m_dir;
    QString m_java;
};

void TestDebugger::initTestCase()
{
    m_java = CJavaToolchain::ToolPath(JavaTool::Interpreter);
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (m_java.isEmpty() || javac.isEmpty())
        QSKIP("no JDK");
    if (CDebugSession::ServiceJar().isEmpty())
        QSKIP("the debugger's service is not built");
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("app")) &&
            QDir(m_dir.path()).mkpath(QStringLiteral("lib")));
    for (const auto& [name, text] :
         {std::pair{"Main.java", kMain}, std::pair{"Helper.java", kHelper},
          std::pair{"Threads.java", kThreads}, std::pair{"app/Start.java", kStart},
          std::pair{"app/Same.java", kAppSame}, std::pair{"lib/Same.java", kLibSame}}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    CConsoleWnd compile;
    QSignalSpy ended(&compile, &CConsoleWnd::ProgramEnded);
    ChildSpec spec;
    spec.program = javac;
    spec.args = {QStringLiteral("-g"),
                 QStringLiteral("-encoding"),
                 QStringLiteral("UTF-8"),
                 QStringLiteral("Main.java"),
                 QStringLiteral("Helper.java"),
                 QStringLiteral("Threads.java"),
                 QStringLiteral("app/Start.java"),
                 QStringLiteral("app/Same.java"),
                 QStringLiteral("lib/Same.java")};
    spec.workDir = m_dir.path();
    QVERIFY(compile.Start(spec, QString()));
    QVERIFY(ended.wait(kDeadlineMs));
    QVERIFY2(compile.Process()->Exit().nCode == 0, qPrintable(compile.Text()));
}

CDebugSession::Launch TestDebugger::Launch(const QStringList& programArgs) const
{
    CDebugSession::Launch launch;
    launch.java = m_java;
    launch.args =
        QStringList{QStringLiteral("-cp"), m_dir.path(), QStringLiteral("Main")} + programArgs;
    launch.workDir = m_dir.path();
    launch.title = QStringLiteral("java Main");
    return launch;
}

void TestDebugger::breakpointAndVariables()
{
    Run run;
    run.session.SetBreakpoint(At(1, QStringLiteral("Main.java"), 11));
    QVERIFY(run.session.Start(Launch(), &run.console));
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.reason, QStringLiteral("breakpoint"));
    QCOMPARE(stop.source, QStringLiteral("Main.java"));
    QCOMPARE(stop.nLine, 11);
    QCOMPARE(stop.detail, QStringLiteral("1"));
    QCOMPARE(stop.frames.size(), std::size_t(1));
    QCOMPARE(stop.frames[0].method, QStringLiteral("main"));
    // The connection is on the loopback interface, on a port of the system's choosing.
    QVERIFY(run.session.ListenAddress().startsWith(QStringLiteral("127.0.0.1:")));
    QVERIFY(run.session.ListenAddress().section(u':', 1).toInt() > 0);

    const std::vector<DebugVariable> vars = run.Variables(0);
    struct Expected {
        const char* name;
        const char* value;
        bool bExpandable;
    };
    for (const Expected& e :
         {Expected{"n", "7", false}, Expected{"s", "\"h\u00e9llo\\t\\\"x\\\"\"", false},
          Expected{"boxed", "42", false}}) {
        const DebugVariable* pVar = Find(vars, QString::fromUtf8(e.name));
        QVERIFY2(pVar, e.name);
        QCOMPARE(pVar->value, QString::fromUtf8(e.value));
        QCOMPARE(pVar->bExpandable, e.bExpandable);
    }
    // Not yet assigned at line 11: total; a static method has no this.
    QVERIFY(!Find(vars, QStringLiteral("total")));
    QVERIFY(!Find(vars, QStringLiteral("this")));
    const DebugVariable* pArgs = Find(vars, QStringLiteral("args"));
    QVERIFY(pArgs && pArgs->value.startsWith(QStringLiteral("String[0]")) && !pArgs->bExpandable);

    const DebugVariable* pArray = Find(vars, QStringLiteral("a"));
    QVERIFY(pArray && pArray->bExpandable && pArray->value.startsWith(QStringLiteral("int[3]")));
    const std::vector<DebugVariable> items = run.Children(pArray->nId);
    QCOMPARE(items.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(items[i].name, QStringLiteral("[%1]").arg(i));
        QCOMPARE(items[i].value, QString::number(i + 1));
    }

    // An object whose field refers to itself: each expansion is one level, the same id.
    const DebugVariable* pObject = Find(vars, QStringLiteral("m"));
    QVERIFY(pObject && pObject->bExpandable);
    const std::vector<DebugVariable> fields = run.Children(pObject->nId);
    const DebugVariable* pNext = Find(fields, QStringLiteral("next"));
    const DebugVariable* pCount = Find(fields, QStringLiteral("count"));
    QVERIFY(pNext && pCount);
    QCOMPARE(pCount->value, QStringLiteral("0"));
    QCOMPARE(pNext->nId, pObject->nId);
    QCOMPARE(pNext->value, pObject->value);
    QCOMPARE(Find(run.Children(pNext->nId), QStringLiteral("next"))->nId, pObject->nId);

    QString text;
    bool bDone = false;
    run.session.RequestToString(pObject->nId, [&](const QString& t, const QString&) {
        text = t;
        bDone = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(bDone, kDeadlineMs);
    QVERIFY2(text.startsWith(QStringLiteral("Main@")), qPrintable(text));

    run.session.Resume();
    QVERIFY(run.WaitForEnd());
    QVERIFY2(run.console.Text().contains(QStringLiteral("total=24\n")),
             qPrintable(run.console.Text()));
    QCOMPARE(run.console.Process()->Exit().nCode, 0);
    QCOMPARE(run.stopped.count(), 1);
}

void TestDebugger::stepping()
{
    Run run;
    run.session.SetBreakpoint(At(1, QStringLiteral("Main.java"), 11));
    QVERIFY(run.session.Start(Launch(), &run.console));
    QCOMPARE(run.NextStop().nLine, 11);

    struct Step {
        CDebugSession::StepKind kind;
        const char* source;
        int nLine;
        std::size_t nFrames;
    };
    using K = CDebugSession::StepKind;
    for (const Step& step : {Step{K::Into, "Helper.java", 3, 2}, Step{K::Over, "Helper.java", 4, 2},
                             Step{K::Out, "Main.java", 11, 1}, Step{K::Over, "Main.java", 12, 1},
                             Step{K::Over, "Main.java", 13, 1}}) {
        run.session.Step(step.kind);
        const DebugStop stop = run.NextStop();
        QCOMPARE(stop.reason, QStringLiteral("step"));
        QCOMPARE(stop.source, QString::fromLatin1(step.source));
        QCOMPARE(stop.nLine, step.nLine);
        QCOMPARE(stop.frames.size(), step.nFrames);
        if (step.nFrames == 2) {
            QCOMPARE(stop.frames[0].className, QStringLiteral("Helper"));
            QCOMPARE(stop.frames[1].method, QStringLiteral("main"));
            QCOMPARE(stop.frames[1].nLine, 11);
        }
    }
    // Step Into over println stays in the program's own classes.
    run.session.RunTo(QStringLiteral("Main.java"), 14);
    QCOMPARE(run.NextStop().nLine, 14);
    run.session.Step(K::Into);
    const DebugStop after = run.NextStop();
    QCOMPARE(after.source, QStringLiteral("Main.java"));
    QCOMPARE(after.nLine, 15);
    QCOMPARE(Find(run.Variables(0), QStringLiteral("total"))->value, QStringLiteral("24"));
    run.session.Resume();
    QVERIFY(run.WaitForEnd());
}

void TestDebugger::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("nHits");
    QTest::addColumn<QString>("i");     // i where it stops
    QTest::addColumn<bool>("bFailure"); // the condition cannot be worked out
    QTest::newRow("equality") << "i == 3" << 0 << "3" << false;
    QTest::newRow("and, fields of args")
        << "i > 1 && args.length == 0 && total >= 15" << 0 << "2" << false;
    QTest::newRow("short-circuit") << "(i < 4 || args[5] == null) && i == 2" << 0 << "2" << false;
    QTest::newRow("arithmetic, not") << "!(i % 2 == 0) && i * 10 - 5 > 20" << 0 << "3" << false;
    QTest::newRow("string and boxed")
        << "s == \"h\u00e9llo\\t\\\"x\\\"\" && boxed == 42 && i == 1" << 0 << "1" << false;
    QTest::newRow("hit count") << "" << 3 << "2" << false;
    QTest::newRow("no such name") << "nosuch > 1" << 0 << "0" << true;
    QTest::newRow("not a boolean") << "i + 1" << 0 << "0" << true;
}

void TestDebugger::conditions()
{
    QFETCH(QString, condition);
    QFETCH(int, nHits);
    QFETCH(QString, i);
    QFETCH(bool, bFailure);
    Run run;
    run.session.SetBreakpoint(At(4, QStringLiteral("Main.java"), 13, condition, nHits));
    QVERIFY(run.session.Start(Launch(), &run.console));
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.nLine, 13);
    QCOMPARE(Find(run.Variables(0), QStringLiteral("i"))->value, i);
    QCOMPARE(run.conditions.count(), bFailure ? 1 : 0);
    run.session.Resume();
    // A condition or a count stops once where it holds; a failing one at every hit.
    if (!bFailure && nHits == 0 && condition.contains(QStringLiteral("i == 3"))) {
        QVERIFY(run.WaitForEnd());
        QCOMPARE(run.stopped.count(), 1);
    } else {
        if (bFailure) {
            QCOMPARE(Find(run.Variables(0), QStringLiteral("i")), nullptr); // running
            QCOMPARE(run.NextStop().nLine, 13);
        }
        run.session.Stop();
        QVERIFY(run.WaitForEnd());
    }
}

void TestDebugger::breakpointStates()
{
    Run run;
    run.session.SetBreakpoint(At(1, QStringLiteral("Main.java"), 2)); // a field: no code
    run.session.SetBreakpoint(At(2, QStringLiteral("Helper.java"), 4));
    run.session.SetBreakpoint(At(3, QStringLiteral("Other.java"), 4)); // never loaded
    run.session.SetBreakpoint(At(4, QStringLiteral("Main.java"), 5));
    run.session.SetBreakpoint(At(6, QStringLiteral("Helper.java"), 3));
    QVERIFY(run.session.Start(Launch(), &run.console));
    // Helper is not loaded yet: clearing one of its file's breakpoints leaves the other
    // waiting for it.
    QCOMPARE(run.NextStop().nLine, 5);
    run.session.ClearBreakpoint(6);
    run.session.Resume();
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.source, QStringLiteral("Helper.java"));
    QCOMPARE(stop.nLine, 4);
    std::map<int, QString> states;
    for (const QList<QVariant>& args : run.breakpoints)
        states[args[0].toInt()] = args[1].toString();
    QCOMPARE(states[1], QStringLiteral("invalid"));
    QCOMPARE(states[2], QStringLiteral("verified"));
    QCOMPARE(states[3], QStringLiteral("pending"));
    // Cleared while stopped: the program runs to its end.
    run.session.ClearBreakpoint(2);
    run.session.SetBreakpoint(At(5, QStringLiteral("Main.java"), 14));
    run.session.Resume();
    QCOMPARE(run.NextStop().nLine, 14);
    run.session.Resume();
    QVERIFY(run.WaitForEnd());
    QCOMPARE(run.console.Process()->Exit().nCode, 0);
}

// A breakpoint is placed in the class of its own package only, where a class of the same
// source name in another package is loaded first; the stop names the sources.
void TestDebugger::samePackageOnly()
{
    Run run;
    run.session.SetBreakpoint(At(1, QStringLiteral("lib/Same.java"), 4));
    CDebugSession::Launch launch = Launch();
    launch.args = QStringList{QStringLiteral("-cp"), m_dir.path(), QStringLiteral("app.Start")};
    QVERIFY(run.session.Start(launch, &run.console));
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.source, QStringLiteral("lib/Same.java"));
    QCOMPARE(stop.nLine, 4);
    QCOMPARE(stop.frames.size(), std::size_t(2));
    QCOMPARE(stop.frames[0].className, QStringLiteral("lib.Same"));
    QCOMPARE(stop.frames[0].source, QStringLiteral("lib/Same.java"));
    QCOMPARE(stop.frames[1].source, QStringLiteral("app/Start.java"));
    QCOMPARE(stop.frames[1].nLine, 5);
    run.session.Resume();
    QVERIFY(run.WaitForEnd());
    QVERIFY2(run.console.Text().contains(QStringLiteral("sum=3\n")),
             qPrintable(run.console.Text()));
}

void TestDebugger::uncaughtException()
{
    Run run;
    run.session.SetBreakOnUncaught(true);
    QVERIFY(run.session.Start(Launch({QStringLiteral("fail")}), &run.console));
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.reason, QStringLiteral("exception"));
    QCOMPARE(stop.detail, QStringLiteral("java.lang.IllegalStateException"));
    QCOMPARE(stop.source, QStringLiteral("Main.java"));
    QCOMPARE(stop.nLine, 16);
    QCOMPARE(stop.frames.size(), std::size_t(1));
    run.session.Resume();
    QVERIFY(run.WaitForEnd());
    QCOMPARE(run.console.Process()->Exit().nCode, 1);
    QVERIFY(run.console.Text().contains(QStringLiteral("IllegalStateException: asked")));
}

void TestDebugger::stop()
{
    Run run;
    run.session.SetBreakpoint(At(1, QStringLiteral("Helper.java"), 3));
    QVERIFY(run.session.Start(Launch(), &run.console));
    QCOMPARE(run.NextStop().nLine, 3);
    const pid_t pid = run.console.ProcessId();
    QVERIFY(pid > 0);
    run.session.Stop();
    QCOMPARE(run.session.GetState(), CDebugSession::State::Ended);
    QVERIFY(run.WaitForEnd());
    QVERIFY(run.console.Process()->Exit().bSignalled);
    QVERIFY(!run.console.Text().contains(QStringLiteral("total=")));
    // A question after the end is answered at once.
    bool bAnswered = false;
    run.session.RequestVariables(0,
                                 [&](const std::vector<DebugVariable>& vars, const QString& error) {
                                     bAnswered = vars.empty() && !error.isEmpty();
                                 });
    QVERIFY(bAnswered);
}

// Another local process that reaches the service's port before the program does is
// closed without a byte of the handshake, and the program's own connection is still
// taken. The program is held back (a gate its java waits for) until the stranger has
// been turned away, so the order is certain.
void TestDebugger::foreignConnectionRefused()
{
    const QString gate = m_dir.filePath(QStringLiteral("gate"));
    const QString wrapper = m_dir.filePath(QStringLiteral("gated-java"));
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n"
        "case \"$1\" in -agentlib:*) while [ ! -e \"$GATE\" ]; do sleep 0.05; done ;; esac\n"
        "exec \"$REAL_JAVA\" \"$@\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("GATE", QFile::encodeName(gate));
    qputenv("REAL_JAVA", QFile::encodeName(m_java));

    Run run;
    QSignalSpy messages(&run.session, &CDebugSession::Message);
    run.session.SetBreakpoint(At(1, QStringLiteral("Main.java"), 11));
    CDebugSession::Launch launch = Launch();
    launch.java = wrapper;
    QVERIFY(run.session.Start(launch, &run.console));
    QTRY_VERIFY_WITH_TIMEOUT(!run.session.ListenAddress().isEmpty(), kDeadlineMs);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port =
        htons(static_cast<uint16_t>(run.session.ListenAddress().section(u':', 1).toInt()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const char hello[] = "JDWP-Handshake";
    QCOMPARE(::write(fd, hello, sizeof hello - 1), ssize_t(sizeof hello - 1));
    // The service closes it: the end of the stream, with nothing read before it.
    QByteArray received;
    bool bClosed = false;
    QVERIFY(QTest::qWaitFor(
        [&] {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return false;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, n);
            bClosed = n <= 0;
            return bClosed;
        },
        kDeadlineMs));
    ::close(fd);
    QVERIFY(bClosed);
    QCOMPARE(received, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QList<QVariant>& message : messages) {
                if (message.value(0).toString().contains(QStringLiteral("was refused")))
                    return true;
            }
            return false;
        }(),
        kDeadlineMs);

    // Now the program starts, connects and stops at its breakpoint as ever.
    QFile gateFile(gate);
    QVERIFY(gateFile.open(QIODevice::WriteOnly));
    gateFile.close();
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.reason, QStringLiteral("breakpoint"));
    QCOMPARE(stop.nLine, 11);
    run.session.Resume();
    QVERIFY(run.WaitForEnd());
    QVERIFY2(run.console.Text().contains(QStringLiteral("total=24\n")),
             qPrintable(run.console.Text()));
}

// The stop lists every thread; another thread's frames and variables can be looked at;
// Pause stops a program that runs without end, in its main thread.
void TestDebugger::threadsAndPause()
{
    Run run;
    run.session.SetBreakpoint(At(1, QStringLiteral("Threads.java"), 8));
    CDebugSession::Launch launch = Launch();
    launch.args = QStringList{QStringLiteral("-cp"), m_dir.path(), QStringLiteral("Threads")};
    QVERIFY(run.session.Start(launch, &run.console));
    const DebugStop stop = run.NextStop();
    QCOMPARE(stop.nLine, 8);
    QCOMPARE(stop.thread, QStringLiteral("main"));
    const auto thread = [&stop](const QString& name) {
        const auto it = std::find_if(stop.threads.begin(), stop.threads.end(),
                                     [&](const DebugThread& t) { return t.name == name; });
        return it == stop.threads.end() ? nullptr : &*it;
    };
    const DebugThread* pMain = thread(QStringLiteral("main"));
    const DebugThread* pWorker = thread(QStringLiteral("worker"));
    QVERIFY(pMain && pWorker);
    QVERIFY(pMain->bStopped && !pWorker->bStopped);
    QCOMPARE(pMain->nId, stop.nThread);

    std::vector<DebugFrame> frames;
    bool bDone = false;
    run.session.RequestThread(pWorker->nId, [&](const std::vector<DebugFrame>& f, const QString&) {
        frames = f;
        bDone = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(bDone, kDeadlineMs);
    const auto work = std::find_if(frames.begin(), frames.end(),
                                   [](const DebugFrame& f) { return f.method == u"work"; });
    QVERIFY(work != frames.end());
    QCOMPARE(work->source, QStringLiteral("Threads.java"));
    const std::vector<DebugVariable> vars = run.Variables(work->nIndex);
    const DebugVariable* pDepth = Find(vars, QStringLiteral("depth"));
    QVERIFY(pDepth && pDepth->value == u"3");
    QVERIFY(!Find(vars, QStringLiteral("worker")));

    // A pause that comes before the main thread has left line 8 is let go again: the loop
    // on line 9 is where it spends its time from then on.
    DebugStop paused;
    for (int nTry = 0; nTry < 20 && paused.nLine != 9; ++nTry) {
        run.session.Resume();
        QTRY_COMPARE_WITH_TIMEOUT(run.session.GetState(), CDebugSession::State::Running,
                                  kDeadlineMs);
        run.session.Pause();
        paused = run.NextStop();
    }
    QCOMPARE(paused.reason, QStringLiteral("pause"));
    QCOMPARE(paused.thread, QStringLiteral("main"));
    QCOMPARE(paused.source, QStringLiteral("Threads.java"));
    // Where it is: the loop, or just before it when it had not got that far.
    QVERIFY2(paused.nLine == 8 || paused.nLine == 9, qPrintable(QString::number(paused.nLine)));
    // The main thread is shown again after the stop: its variables, not the worker's.
    const std::vector<DebugVariable> mainVars = run.Variables(0);
    QVERIFY(Find(mainVars, QStringLiteral("worker")) && !Find(mainVars, QStringLiteral("depth")));
    run.session.Stop();
    QVERIFY(run.WaitForEnd());
}

// The processes a process has started and not yet reaped, from its threads' lists.
static QStringList ChildrenOf(pid_t nPid)
{
    QStringList children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(nPid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + u'/' + task + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return children;
}

// A service started ahead (while the sources compile) is the one the run uses, and the
// run goes as ever. The program it debugs meanwhile, to have the debugger's code loaded,
// leaves no process behind.
void TestDebugger::preparedService()
{
    Run run;
    run.session.Prepare(m_java);
    QTRY_VERIFY_WITH_TIMEOUT(run.session.IsPrepared(), kDeadlineMs);
    const pid_t nPrepared = run.session.ServiceProcessId();
    QVERIFY(nPrepared > 0);
    QTRY_COMPARE_WITH_TIMEOUT(ChildrenOf(nPrepared), QStringList(), kDeadlineMs);
    run.session.SetBreakpoint(At(1, QStringLiteral("Helper.java"), 3));
    QVERIFY(run.session.Start(Launch(), &run.console));
    QCOMPARE(run.session.ServiceProcessId(), nPrepared);
    QVERIFY(!run.session.IsPrepared());
    QCOMPARE(run.NextStop().nLine, 3);
    run.session.Resume();
    QVERIFY(run.WaitForEnd());
    QVERIFY(run.console.Text().contains(QStringLiteral("total=24\n")));
}

QTEST_MAIN(TestDebugger)
#include "tst_debugger.moc"
