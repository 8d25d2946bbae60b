// The warm compiler answers whatever happens: a compile whose output is past what the
// pane shows is kept only that far and counted; a service that fails, says nothing that
// can be read, or stops answering is given up and the compile runs as a javac process,
// and the build ends as it does without the warm compiler; a request the service cannot
// read ends it; two readers of one service each get their own reply.

#include "BuildTools.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "app/CMainFrame.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CCompilerProcess.h"
#include "build/CCompilerService.h"
#include "build/CJavaToolchain.h"
#include "build/CRedirectFile.h"
#include "build/CWarmCompile.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <map>
#include <sched.h>
#include <thread>

namespace
{
QString RealJavac()
{
    return QFileInfo(QStandardPaths::findExecutable(QStringLiteral("javac"))).canonicalFilePath();
}

// A source with an error on each of n lines (javac reports the first 100).
QByteArray ManyErrors(int n)
{
    QByteArray text = "public class Many {\n";
    for (int i = 0; i < n; ++i)
        text += "    int f" + QByteArray::number(i) + " = undefinedName" + QByteArray::number(i) +
                ";\n";
    return text + "}\n";
}

// A Rebuild All of a project with a compile that brings another source along and one
// with an error; and an F7 of the source with the error.
const QList<QPair<QString, QByteArray>> kProject = {
    {"A.java", "public class A { B b = new B(); }\n"},
    {"B.java", "public class B { int n = 1; }\n"},
    {"C.java", "public class C { String s = 1; }\n"},
};
} // namespace

class TestCompilerService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outputPastTheBound();
    void serviceThatFailsFallsBack_data();
    void serviceThatFailsFallsBack();
    void requestThatIsNoneEndsTheService_data();
    void requestThatIsNoneEndsTheService();
    void twoReadersEachGetTheirReply();
    void readyBeforeTheFirstCompile();

private:
    // The pane and the class files of a Rebuild All and then an F7 of C.java in dir.
    std::pair<QString, std::map<QString, QByteArray>> BuildProject(const QString& dir, bool bWarm);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_strRoot;
    std::unique_ptr<ScopedEnv> m_classPath;
};

void TestCompilerService::initTestCase()
{
    RegisterResourceStrings();
    if (CJavaToolchain::ServiceJar().isEmpty())
        QFAIL("vesk-compiler.jar was not built");
}

void TestCompilerService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_strRoot = m_dir->path() + u'/';
    m_classPath = std::make_unique<ScopedEnv>("CLASSPATH", QByteArray());
}

void TestCompilerService::cleanup()
{
    CCompilerService::SetReplyDeadline(CCompilerService::kDefaultReplyDeadlineMs);
    m_classPath.reset();
    m_dir.reset();
}

void TestCompilerService::outputPastTheBound()
{
    const QString many = WriteFile(m_strRoot + QStringLiteral("Many.java"), ManyErrors(300));
    const JavaCommand command = CJavaToolchain::CompileCommand(many);
    constexpr qint64 kLimit = 2048;

    // The service keeps the first bytes up to the bound and counts all of them.
    QByteArray javacOutput;
    {
        QVERIFY(g_redirectFile.Create());
        std::unique_ptr<CCompilerProcess> pJavac = CCompilerProcess::Start(
            command.program, command.args, command.workDir, g_redirectFile.Handle());
        QVERIFY(pJavac);
        pJavac->Wait();
        javacOutput = g_redirectFile.Read(g_redirectFile.GetLength()).value_or(QByteArray());
        g_redirectFile.Remove();
    }
    QVERIFY(javacOutput.size() > 4 * kLimit);
    {
        CJavaToolchain toolchain;
        toolchain.SetOutputLimit(kLimit);
        QVERIFY(g_redirectFile.Create());
        std::unique_ptr<CCompileJob> pJob =
            toolchain.StartCompile(command, g_redirectFile.Handle());
        auto* pWarm = dynamic_cast<CWarmCompile*>(pJob.get());
        QVERIFY(pWarm);
        pJob->Wait();
        QVERIFY(!pWarm->RanAsProcess());
        QCOMPARE(pJob->Exit().nCode, 1);
        QCOMPARE(pJob->OutputLength(), javacOutput.size());
        QCOMPARE(g_redirectFile.Read(g_redirectFile.GetLength()).value_or(QByteArray()),
                 javacOutput.left(kLimit));
        g_redirectFile.Remove();
    }

    // The pane shows what it shows of a javac process's output, with the cut line.
    QString panes[2];
    for (const bool bWarm : {false, true}) {
        RecordingHost host;
        CBuildEngine engine(host);
        host.pEngine = &engine;
        engine.SetOutputLimit(kLimit);
        engine.Toolchain().SetWarmCompilerEnabled(bWarm);
        QVERIFY(engine.Compile(many));
        QVERIFY(host.WaitForBuildEnd());
        QCOMPARE(host.nBeeps, 1);
        panes[bWarm] = host.pane;
    }
    QCOMPARE(panes[1], panes[0]);
    const QString cut = QStringLiteral("\n\n--- The compiler's output is cut here, after ");
    QVERIFY2(panes[1].contains(cut), qPrintable(panes[1]));
    QVERIFY2(panes[1].contains(QStringLiteral(" of %1 bytes (").arg(javacOutput.size())),
             qPrintable(panes[1]));
    QVERIFY(panes[1].endsWith(QStringLiteral(
        "\n\n-----------------------------------------------------------------------------"
        "\nDouble click on the line with file name\nand error number to locate the error.")));
    QVERIFY(
        panes[1].startsWith(QStringLiteral("Wait, Compiling file ") + many +
                            QStringLiteral("...\nFile Compiled...\n\n--------------------------- "
                                           "Errors ---------------------------\n") +
                            QString::fromUtf8(javacOutput.left(200))));
}

std::pair<QString, std::map<QString, QByteArray>>
TestCompilerService::BuildProject(const QString& dir, bool bWarm)
{
    RemoveClassFiles(dir);
    RecordingHost host;
    CBuildEngine engine(host);
    host.pEngine = &engine;
    engine.Toolchain().SetWarmCompilerEnabled(bWarm);
    QStringList files;
    for (const auto& [name, text] : kProject)
        files << dir + name;
    host.OpenProject(files);
    engine.RebuildAll(POSITION());
    const bool bRebuilt = host.WaitForBuildEnd();
    const int nBeeps = host.nBeeps;
    const QString rebuildPane = host.pane;
    const bool bCompiled = engine.Compile(dir + QStringLiteral("C.java")) && host.WaitForBuildEnd();
    if (!bRebuilt || !bCompiled || nBeeps != 1 || host.nBeeps != 2 || g_buildState.m_bBuilding)
        return {QStringLiteral("(the build did not end as it should)"), {}};
    return {rebuildPane + QStringLiteral("\n(F7)\n") + host.pane, ClassFiles(dir)};
}

void TestCompilerService::serviceThatFailsFallsBack_data()
{
    // What the stand-in service does with each request after "ready".
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("fails") << QByteArray("printf 'result %s 4 0 0 0\\n' \"$id\"");
    QTest::newRow("stops answering") << QByteArray(":");
    QTest::newRow("answers nonsense") << QByteArray("printf 'hello\\n'");
    QTest::newRow("output longer than said")
        << QByteArray("printf 'result %s 0 999 999 0\\nshort' \"$id\"");
    QTest::newRow("ends") << QByteArray("exit 1");
}

void TestCompilerService::serviceThatFailsFallsBack()
{
    QFETCH(QByteArray, answer);
    // A JDK whose javac is the real one and whose java runs the stand-in.
    const QString home = m_strRoot + QStringLiteral("jdk");
    const QString javac =
        WriteFile(home + QStringLiteral("/bin/javac"),
                  "#!/bin/sh\nexec '" + QFile::encodeName(RealJavac()) + "' \"$@\"\n");
    const QString java = WriteFile(home + QStringLiteral("/bin/java"),
                                   "#!/bin/sh\necho ready\n"
                                   "while read -r word id bound count; do\n"
                                   "  i=0\n"
                                   "  while [ \"$i\" -lt \"$count\" ]; do read -r len; read -r arg;"
                                   " i=$((i+1)); done\n  " +
                                       answer + "\ndone\n");
    for (const QString& path : {javac, java})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnv javaHome("JAVA_HOME", QFile::encodeName(home));
    CCompilerService::SetReplyDeadline(1000);

    const QString dir = m_strRoot + QStringLiteral("proj/");
    for (const auto& [name, text] : kProject)
        WriteFile(dir + name, text);
    const auto [paneInTurn, classesInTurn] = BuildProject(dir, false);
    QVERIFY2(paneInTurn.contains(QStringLiteral("C.java:1: error: incompatible types")),
             qPrintable(paneInTurn));
    QVERIFY(classesInTurn.count(QStringLiteral("B.class")));
    const auto [paneWarm, classesWarm] = BuildProject(dir, true);
    QCOMPARE(paneWarm, paneInTurn);
    QCOMPARE(classesWarm, classesInTurn);
}

void TestCompilerService::requestThatIsNoneEndsTheService_data()
{
    // What reaches the service's input; its input ends after it.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("nStatus");
    const QByteArray good = "compile 1 1000 1\n12\nNowhere.java\n";
    QTest::newRow("nothing") << QByteArray() << 0;
    QTest::newRow("a good request") << good << 0;
    QTest::newRow("not a request") << QByteArray("hello\n") << 2;
    QTest::newRow("after a good request") << good + "hello\n" << 2;
    QTest::newRow("a count that is no number") << good + "compile 2 1000 x\n" << 2;
    QTest::newRow("a negative bound") << QByteArray("compile 2 -1 0\n") << 2;
    QTest::newRow("a length that is no number") << good + "compile 2 10 1\nten\n" << 2;
    QTest::newRow("too few fields") << QByteArray("compile 2 1\n") << 2;
}

void TestCompilerService::requestThatIsNoneEndsTheService()
{
    QFETCH(QByteArray, input);
    QFETCH(int, nStatus);
    const QString java = QFileInfo(RealJavac()).absolutePath() + QStringLiteral("/java");
    const QString inputFile = WriteFile(m_strRoot + QStringLiteral("input"), input);
    QTemporaryFile output;
    QVERIFY(output.open());
    // The service with the input as it would come; a service that went on waiting
    // after a request it could not read would never end here.
    std::unique_ptr<CCompilerProcess> pService = CCompilerProcess::Start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" -cp \"$1\" CompilerService < \"$2\""),
         java, CJavaToolchain::ServiceJar(), inputFile},
        m_strRoot, static_cast<int>(output.handle()));
    QVERIFY(pService);
    pService->Wait();
    QCOMPARE(pService->Exit().bSignalled, false);
    QCOMPARE(pService->Exit().nCode, nStatus);
    const QByteArray said = ReadFile(output.fileName());
    QVERIFY2(said.startsWith("ready\n"), said);
}

void TestCompilerService::twoReadersEachGetTheirReply()
{
    const QString a = WriteFile(m_strRoot + QStringLiteral("A.java"), "class A { int a = x; }\n");
    const QString b = WriteFile(m_strRoot + QStringLiteral("B.java"), "class B { int b = y; }\n");
    CJavaToolchain toolchain;
    const JavaCommand commandA = CJavaToolchain::CompileCommand(a);
    const std::shared_ptr<CCompilerService> pService = toolchain.WarmService(commandA);
    QVERIFY(pService);
    // B's compile is sent first, so that A's reader may read B's reply on the way.
    const std::optional<quint64> nB =
        pService->Send(CJavaToolchain::CompileCommand(b).args, 1 << 20);
    const std::optional<quint64> nA = pService->Send(commandA.args, 1 << 20);
    QVERIFY(nA && nB);
    CompileResult results[2];
    CCompilerService::Reply replies[2];
    std::thread readerA([&] { replies[0] = pService->ReadResult(*nA, &results[0]); });
    std::thread readerB([&] { replies[1] = pService->ReadResult(*nB, &results[1]); });
    readerA.join();
    readerB.join();
    QCOMPARE(replies[0], CCompilerService::Reply::Result);
    QCOMPARE(replies[1], CCompilerService::Reply::Result);
    QVERIFY2(results[0].output.startsWith("A.java:1: error: cannot find symbol\n"),
             results[0].output);
    QVERIFY2(results[1].output.startsWith("B.java:1: error: cannot find symbol\n"),
             results[1].output);
    QCOMPARE(results[0].nStatus, 1);
    QCOMPARE(results[1].nStatus, 1);
    QVERIFY(pService->IsUsable());
}

void TestCompilerService::readyBeforeTheFirstCompile()
{
    ProjectFixture fixture;
    QVERIFY(fixture.Start());
    CJavaToolchain& toolchain = g_pMainFrame->Build().Toolchain();
    const QString root = fixture.Path(QStringLiteral("src/"));
    const QString main = WriteFile(root + QStringLiteral("app/Main.java"),
                                   "package app;\npublic class Main { util.Text t; }\n");
    const QString text =
        WriteFile(root + QStringLiteral("util/Text.java"), "package util;\npublic class Text {}\n");
    const QString notes = WriteFile(fixture.Path(QStringLiteral("notes/readme.txt")), "notes\n");
    const QString other =
        WriteFile(fixture.Path(QStringLiteral("other/Other.java")), "public class Other {}\n");

    // Opening the project starts the warm compiler of its main class's folder (the source
    // root), in the scheduler's batch class, before anyone compiles.
    fixture.OpenProjectFile({text, main}, QStringLiteral("Main.java"), QString());
    QTRY_VERIFY(toolchain.ServiceFor(root));
    const pid_t service = toolchain.ServiceFor(root)->ProcessId();
    const QByteArray record = ReadFile(QStringLiteral("/proc/%1/stat").arg(service));
    const QList<QByteArray> stat = record.mid(record.lastIndexOf(')') + 2).split(' ');
    // The policy is field 41 of the record, the 39th after the name.
    QCOMPARE(stat.value(38).toInt(), SCHED_BATCH);

    // F7 finds it: the compile is that service's.
    QVERIFY(fixture.app.OpenEditor(main));
    fixture.app.Command(ID_BUILD_COMPILE);
    auto* pWarm = dynamic_cast<CWarmCompile*>(g_buildState.m_hProcess);
    QVERIFY(pWarm);
    QCOMPARE(pWarm->ProcessId(), service);
    QVERIFY(WaitForBuildEnd());
    QVERIFY2(PaneText().endsWith(QStringLiteral("No Errors...")), qPrintable(PaneText()));

    // An editor on a source of another folder starts that folder's; one on a file that
    // is no source starts none.
    QVERIFY(fixture.app.OpenEditor(notes));
    QVERIFY(fixture.app.OpenEditor(other));
    QTRY_VERIFY(toolchain.ServiceFor(fixture.Path(QStringLiteral("other/"))));
    QVERIFY(!toolchain.ServiceFor(fixture.Path(QStringLiteral("notes/"))));
    QCOMPARE(toolchain.ServiceFor(root)->ProcessId(), service);
}

QTEST_MAIN(TestCompilerService)
#include "tst_compilerservice.moc"
