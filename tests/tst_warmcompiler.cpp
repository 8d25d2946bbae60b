// The warm compiler against the real javac: for a table of sources the same messages
// byte for byte, the same exit status and the same class files as a javac process in
// the same folder; a compile of its own for every request; stopping a warm compile; the
// fallback to a javac process when the service cannot start or cannot compile; the
// profile setting that turns it off.

#include "BuildTools.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CCompilerProcess.h"
#include "build/CCompilerService.h"
#include "build/CJavaToolchain.h"
#include "build/CRedirectFile.h"
#include "build/CWarmCompile.h"
#include "build/OutOfDate.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <map>
#include <sys/wait.h>

namespace
{
// What a compile left: its output, its exit status and every class file under the folder.
struct Outcome {
    QByteArray output;
    ChildExit exit;
    std::map<QString, QByteArray> classFiles;
};

// The class files as they were, with their times: javac decides from them what to read.
struct ClassFileState {
    std::map<QString, QByteArray> files;
    std::map<QString, QDateTime> times;
};

ClassFileState SaveClassFiles(const QString& root)
{
    ClassFileState state;
    state.files = ClassFiles(root);
    for (const auto& [name, bytes] : state.files)
        state.times[name] = QFileInfo(root + name).lastModified();
    return state;
}

void RestoreClassFiles(const QString& root, const ClassFileState& state)
{
    for (const auto& [name, bytes] : ClassFiles(root)) {
        if (!state.files.count(name))
            QFile::remove(root + name);
    }
    for (const auto& [name, bytes] : state.files) {
        WriteFile(root + name, bytes);
        QFile file(root + name);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(state.times.at(name), QFileDevice::FileModificationTime);
    }
}

Outcome Finish(CCompileJob& job, const QString& root)
{
    job.Wait();
    Outcome outcome;
    outcome.exit = job.Exit();
    outcome.output = g_redirectFile.Read(g_redirectFile.GetLength()).value_or(QByteArray());
    g_redirectFile.Remove();
    outcome.classFiles = ClassFiles(root);
    return outcome;
}

// An annotation processor that never finishes a compile of a class named Hang.
const QByteArray kHangProcessor =
    "import java.util.Set;\n"
    "import javax.annotation.processing.*;\n"
    "import javax.lang.model.SourceVersion;\n"
    "import javax.lang.model.element.*;\n"
    "@SupportedAnnotationTypes(\"*\")\n"
    "public class Hang extends AbstractProcessor {\n"
    "    public boolean process(Set<? extends TypeElement> a, RoundEnvironment r) {\n"
    "        for (Element e : r.getRootElements())\n"
    "            if (e.getSimpleName().contentEquals(\"Hang\"))\n"
    "                try { Thread.sleep(600000); } catch (InterruptedException x) { }\n"
    "        return false;\n"
    "    }\n"
    "    public SourceVersion getSupportedSourceVersion() {\n"
    "        return SourceVersion.latestSupported();\n"
    "    }\n"
    "}\n";

// Builds a processor into folder (as a class path entry with its service file); false
// when this JDK no longer runs processors found on the class path (23 and later).
bool BuildProcessor(const QString& folder, const QString& name, const QByteArray& source)
{
    WriteFile(folder + u'/' + name + QStringLiteral(".java"), source);
    if (RunJavac(folder, {name + QStringLiteral(".java")}) != 0)
        return false;
    WriteFile(folder + QStringLiteral("/META-INF/services/javax.annotation.processing.Processor"),
              name.toUtf8() + '\n');
    QByteArray version;
    RunJavac(folder, {QStringLiteral("-version")}, &version);
    return version.split(' ').value(1).split('.').value(0).toInt() < 23;
}

// The Java source of an annotation processor that never finishes its start.
const QByteArray kSlowProcessor =
    "import java.util.Set;\n"
    "import javax.annotation.processing.*;\n"
    "import javax.lang.model.SourceVersion;\n"
    "import javax.lang.model.element.TypeElement;\n"
    "@SupportedAnnotationTypes(\"*\")\n"
    "public class Slow extends AbstractProcessor {\n"
    "    public synchronized void init(ProcessingEnvironment env) {\n"
    "        super.init(env);\n"
    "        try {\n"
    "            java.nio.file.Path here = java.nio.file.Path.of(\n"
    "                Slow.class.getProtectionDomain().getCodeSource().getLocation().toURI());\n"
    "            java.nio.file.Files.write(here.resolve(\"started\"), new byte[0]);\n"
    "        } catch (Exception e) { }\n"
    "        try { Thread.sleep(600000); } catch (InterruptedException e) { }\n"
    "    }\n"
    "    public boolean process(Set<? extends TypeElement> a, RoundEnvironment r) {\n"
    "        return false;\n"
    "    }\n"
    "    public SourceVersion getSupportedSourceVersion() {\n"
    "        return SourceVersion.latestSupported();\n"
    "    }\n"
    "}\n";

} // namespace

class TestWarmCompiler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sameAsJavac_data();
    void sameAsJavac();
    void eachRequestItsOwnCompilation();
    void serviceThatDiesIsStartedAgain();
    void fallbackWhenTheServiceCannotStart();
    void fallbackWhenTheJdkHasNoCompiler();
    void rebuildAllAheadAsInTurn();
    void stopDuringAWarmCompile();
    void stopRebuildAllAtAFileBoundary();
    void failureOfJavacRunsAsProcess();
    void profileTurnsItOff();

private:
    // Compiles source with a javac process and then, from the same class files, with
    // the warm compiler; both outcomes.
    std::pair<Outcome, Outcome> CompileBoth(const QString& source);
    std::unique_ptr<CCompileJob> StartWarm(const JavaCommand& command);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_strRoot;
    std::unique_ptr<CJavaToolchain> m_toolchain;
    std::unique_ptr<ScopedEnv> m_classPath;
};

void TestWarmCompiler::initTestCase()
{
    RegisterResourceStrings();
    if (CJavaToolchain::ServiceJar().isEmpty())
        QFAIL("vesk-compiler.jar was not built");
}

void TestWarmCompiler::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_strRoot = m_dir->path() + u'/';
    m_toolchain = std::make_unique<CJavaToolchain>();
    m_classPath = std::make_unique<ScopedEnv>("CLASSPATH", QByteArray());
}

void TestWarmCompiler::cleanup()
{
    m_toolchain.reset();
    m_classPath.reset();
    m_dir.reset();
}

std::unique_ptr<CCompileJob> TestWarmCompiler::StartWarm(const JavaCommand& command)
{
    if (!g_redirectFile.Create())
        return nullptr;
    return m_toolchain->StartCompile(command, g_redirectFile.Handle());
}

std::pair<Outcome, Outcome> TestWarmCompiler::CompileBoth(const QString& source)
{
    const JavaCommand command = CJavaToolchain::CompileCommand(source);
    const ClassFileState before = SaveClassFiles(m_strRoot);
    std::pair<Outcome, Outcome> outcomes;
    if (!g_redirectFile.Create())
        return outcomes;
    std::unique_ptr<CCompilerProcess> pProcess = CCompilerProcess::Start(
        command.program, command.args, command.workDir, g_redirectFile.Handle());
    if (!pProcess)
        return outcomes;
    outcomes.first = Finish(*pProcess, m_strRoot);
    RestoreClassFiles(m_strRoot, before);
    std::unique_ptr<CCompileJob> pWarm = StartWarm(command);
    auto* pWarmCompile = dynamic_cast<CWarmCompile*>(pWarm.get());
    if (!pWarmCompile)
        return outcomes;
    outcomes.second = Finish(*pWarm, m_strRoot);
    if (pWarmCompile->RanAsProcess())
        outcomes.second.output = "(ran as a process)";
    return outcomes;
}

void TestWarmCompiler::sameAsJavac_data()
{
    QTest::addColumn<QStringList>("files");    // name, text, name, text...; the first is compiled
    QTest::addColumn<QByteArray>("classPath"); // $CLASSPATH, relative to the test's folder
    QTest::addColumn<int>("nStatus");

    QTest::newRow("clean") << QStringList{"Hello.java",
                                          "public class Hello {\n"
                                          "    public static void main(String[] a) {\n"
                                          "        System.out.println(\"hi\");\n"
                                          "    }\n"
                                          "}\n"}
                           << QByteArray() << 0;
    QTest::newRow("errors") << QStringList{"Bad.java", "public class Bad {\n"
                                                       "    int f() { return missing; }\n"
                                                       "    void g() { int x = \"s\"; }\n"
                                                       "}\n"}
                            << QByteArray() << 1;
    QTest::newRow("warnings") << QStringList{"Warn.java",
                                             "public class Warn {\n"
                                             "    Integer i = new Integer(5);\n"
                                             "    java.util.List l = new java.util.ArrayList();\n"
                                             "    void f() { l.add(\"x\"); }\n"
                                             "}\n"}
                              << QByteArray() << 0;
    QTest::newRow("missing import")
        << QStringList{"Imp.java", "import com.nowhere.Thing;\npublic class Imp { Thing t; }\n"}
        << QByteArray() << 1;
    QTest::newRow("folder with a space")
        << QStringList{"my folder/Space.java", "public class Space { int x = y; }\n"}
        << QByteArray() << 1;
    QTest::newRow("non-ASCII text")
        << QStringList{"Gruss.java", "public class Gruss {\n"
                                     "    String s = \"gr\u00fc\u00dfe \u65e5\u672c\"; int n = s;\n"
                                     "}\n"}
        << QByteArray() << 1;
    QTest::newRow("bytes that are not UTF-8")
        << QStringList{"Latin.java",
                       QString::fromLatin1("public class Latin { String s = \"caf\xe9\"; }\n")}
        << QByteArray() << 1;
    QTest::newRow("packages, an error in the other one")
        << QStringList{"src/com/acme/app/Main.java",
                       "package com.acme.app;\nimport com.acme.util.Text;\n"
                       "public class Main { String s = Text.shout(); }\n",
                       "src/com/acme/util/Text.java",
                       "package com.acme.util;\npublic class Text {\n"
                       "    public static String shout() { return undefinedThing; }\n}\n"}
        << QByteArray() << 1;
    QTest::newRow("a class from $CLASSPATH")
        << QStringList{"app/UsesLib.java", "public class UsesLib { Lib l = new Lib(); }\n",
                       "lib/Lib.java", "public class Lib {}\n"}
        << QByteArray("lib") << 0;
    QTest::newRow("$CLASSPATH without the folder itself")
        << QStringList{"app/UsesOther.java", "public class UsesOther { Other o; }\n",
                       "app/Other.java",     "public class Other {}\n",
                       "lib/Lib.java",       "public class Lib {}\n"}
        << QByteArray("lib") << 1;
    QTest::newRow("packages with $CLASSPATH")
        << QStringList{"src/p/Main.java", "package p;\npublic class Main { l.Lib l; q.Q x; }\n",
                       "src/q/Q.java",    "package q;\npublic class Q {}\n",
                       "lib/l/Lib.java",  "package l;\npublic class Lib {}\n"}
        << QByteArray("lib") << 0;
    QTest::newRow("name like an option")
        << QStringList{"-Dash.java", "class Dash { int x = y; }\n"} << QByteArray() << 1;
    QTest::newRow("name of a class of its own")
        << QStringList{"Two.java", "public class Two {}\nclass Extra { class Inner {} }\n"}
        << QByteArray() << 0;
    QTest::newRow("public class in the wrong file")
        << QStringList{"Wrong.java", "public class Right {}\n"} << QByteArray() << 1;
}

void TestWarmCompiler::sameAsJavac()
{
    QFETCH(QStringList, files);
    QFETCH(QByteArray, classPath);
    QFETCH(int, nStatus);
    for (int i = 0; i + 1 < files.size(); i += 2)
        WriteFile(m_strRoot + files[i],
                  files[i] == u"Latin.java" ? files[i + 1].toLatin1() : files[i + 1].toUtf8());
    // The library's classes (the files under lib/) are there as class files only.
    for (int i = 0; i + 1 < files.size(); i += 2) {
        if (!files[i].startsWith(QStringLiteral("lib/")))
            continue;
        QCOMPARE(RunJavac(m_strRoot + QStringLiteral("lib"), {files[i].mid(4)}), 0);
        QFile::remove(m_strRoot + files[i]);
    }
    const ScopedEnv environment(
        "CLASSPATH", classPath.isEmpty() ? QByteArray() : QFile::encodeName(m_strRoot) + classPath);
    const auto [javac, warm] = CompileBoth(m_strRoot + files[0]);
    QCOMPARE(javac.exit.bSignalled, false);
    QCOMPARE(javac.exit.nCode, nStatus);
    QCOMPARE(warm.output, javac.output);
    QCOMPARE(warm.exit.bSignalled, javac.exit.bSignalled);
    QCOMPARE(warm.exit.nCode, javac.exit.nCode);
    QCOMPARE(warm.classFiles, javac.classFiles);
    if (nStatus == 0)
        QVERIFY(!warm.classFiles.empty());
}

void TestWarmCompiler::eachRequestItsOwnCompilation()
{
    // A compiles against B's class file; B changes and is compiled again; then A again.
    // Each compile must see the class files as they are then, as a javac process does.
    const QString a =
        WriteFile(m_strRoot + QStringLiteral("A.java"), "public class A { int n = B.value(); }\n");
    const QString b = WriteFile(m_strRoot + QStringLiteral("B.java"),
                                "public class B { static int value() { return 1; } }\n");
    const QList<QPair<QString, QByteArray>> steps = {
        {b, QByteArray()},
        {a, QByteArray()},
        {b, "public class B { static String value() { return \"x\"; } }\n"},
        {a, QByteArray()},
        {b, "public class B { }\n"},
        {a, QByteArray()},
    };
    const CCompilerService* pService = nullptr;
    QByteArray lastOutput;
    for (const auto& [source, text] : steps) {
        if (!text.isEmpty()) {
            QFile::remove(ClassFilePath(source));
            WriteFile(source, text);
        }
        const auto [javac, warm] = CompileBoth(source);
        QCOMPARE(warm.output, javac.output);
        QCOMPARE(warm.exit.nCode, javac.exit.nCode);
        QCOMPARE(warm.classFiles, javac.classFiles);
        // One service served them all.
        if (!pService)
            pService = m_toolchain->ServiceFor(m_strRoot);
        QVERIFY(pService && pService == m_toolchain->ServiceFor(m_strRoot));
        lastOutput = warm.output;
    }
    // The last compile of A failed against the new B, as javac's did.
    QVERIFY2(lastOutput.startsWith("A.java:1: error: cannot find symbol\n"), lastOutput);
}

void TestWarmCompiler::serviceThatDiesIsStartedAgain()
{
    const QString hello = WriteFile(m_strRoot + QStringLiteral("Hello.java"), "class Hello {}\n");
    const JavaCommand command = CJavaToolchain::CompileCommand(hello);
    std::unique_ptr<CCompileJob> pFirst = StartWarm(command);
    QVERIFY(dynamic_cast<CWarmCompile*>(pFirst.get()));
    Finish(*pFirst, m_strRoot);
    const pid_t first = m_toolchain->ServiceFor(m_strRoot)->ProcessId();
    QCOMPARE(::kill(first, SIGKILL), 0);
    // Ended and waiting to be reaped, all its threads gone.
    const auto ended = [first] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == first;
    };
    QTRY_VERIFY(ended());
    std::unique_ptr<CCompileJob> pSecond = StartWarm(command);
    auto* pWarm = dynamic_cast<CWarmCompile*>(pSecond.get());
    QVERIFY(pWarm);
    const Outcome outcome = Finish(*pSecond, m_strRoot);
    QCOMPARE(outcome.exit.nCode, 0);
    QVERIFY(!pWarm->RanAsProcess());
    QVERIFY(m_toolchain->ServiceFor(m_strRoot)->ProcessId() != first);
}

void TestWarmCompiler::fallbackWhenTheServiceCannotStart()
{
    // A jar that is none: the JVM ends at once.
    const QString notAJar = WriteFile(m_strRoot + QStringLiteral("broken.jar"), "not a jar\n");
    const ScopedEnv jar("VESK_COMPILER_SERVICE", QFile::encodeName(notAJar));
    const QString bad =
        WriteFile(m_strRoot + QStringLiteral("Bad.java"), "class Bad { int x = y; }\n");
    const auto [javac, warm] = CompileBoth(bad);
    QCOMPARE(warm.output, QByteArray("(ran as a process)"));
    // The compile ran as a javac process, with javac's result.
    std::unique_ptr<CCompileJob> pJob = StartWarm(CJavaToolchain::CompileCommand(bad));
    QVERIFY(pJob);
    const Outcome outcome = Finish(*pJob, m_strRoot);
    QCOMPARE(outcome.output, javac.output);
    QCOMPARE(outcome.exit.nCode, 1);

    // No jar at all: compiled as a process from the start.
    const ScopedEnv noJar("VESK_COMPILER_SERVICE", "");
    pJob = StartWarm(CJavaToolchain::CompileCommand(bad));
    QVERIFY(dynamic_cast<CCompilerProcess*>(pJob.get()));
    QCOMPARE(Finish(*pJob, m_strRoot).output, javac.output);
}

void TestWarmCompiler::fallbackWhenTheJdkHasNoCompiler()
{
    // A JDK whose java has no compiler module: javac works, the service cannot compile.
    const QString realJavac =
        QFileInfo(QStandardPaths::findExecutable(QStringLiteral("javac"))).canonicalFilePath();
    const QString realJava = QFileInfo(realJavac).absolutePath() + QStringLiteral("/java");
    QTemporaryDir home;
    const QString javac =
        WriteFile(home.filePath(QStringLiteral("bin/javac")),
                  "#!/bin/sh\nexec '" + QFile::encodeName(realJavac) + "' \"$@\"\n");
    const QString java = WriteFile(home.filePath(QStringLiteral("bin/java")),
                                   "#!/bin/sh\nexec '" + QFile::encodeName(realJava) +
                                       "' --limit-modules java.base \"$@\"\n");
    for (const QString& path : {javac, java})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnv javaHome("JAVA_HOME", QFile::encodeName(home.path()));
    const QString bad =
        WriteFile(m_strRoot + QStringLiteral("Bad.java"), "class Bad { int x = y; }\n");
    const JavaCommand command = CJavaToolchain::CompileCommand(bad);
    QCOMPARE(command.program, javac);

    std::unique_ptr<CCompileJob> pFirst = StartWarm(command);
    auto* pWarm = dynamic_cast<CWarmCompile*>(pFirst.get());
    QVERIFY(pWarm);
    const Outcome first = Finish(*pFirst, m_strRoot);
    QVERIFY(pWarm->RanAsProcess());
    QCOMPARE(first.exit.nCode, 1);
    QVERIFY2(first.output.startsWith("Bad.java:1: error: cannot find symbol\n"), first.output);
    // That JDK is not tried again.
    std::unique_ptr<CCompileJob> pSecond = StartWarm(command);
    QVERIFY(dynamic_cast<CCompilerProcess*>(pSecond.get()));
    QCOMPARE(Finish(*pSecond, m_strRoot).output, first.output);
}

void TestWarmCompiler::rebuildAllAheadAsInTurn()
{
    // A project whose compiles depend on each other: Rebuild All with its compiles run
    // ahead side by side must leave the pane and the class files as one compile after
    // another does. Sources, then class files that are there at the start: F's older than
    // F.java, K's newer than K.java.
    const QList<QPair<QString, QByteArray>> sources = {
        {"Main.java", "public class Main { int x = missing; }\n"}, // fails: compiled twice
        {"A.java", "public class A { B b = new B(); }\n"},         // brings B along
        {"B.java", "public class B {}\n"},
        {"C.java", "public class C {}\nclass N {}\n"},     // makes N
        {"D.java", "public class D { N n = new N(); }\n"}, // needs N, made by C before it
        {"E.java", "public class E extends F {}\n"},       // brings the newer F.java along
        {"F.java", "public class F { int f; }\n"},
        {"I.java", "public class I { int i = 1; }\n"},
        {"J.java", "public class J { String j = \"j\"; }\n"},
        {"K.java", "public class K {}\n"},
        {"G.java", "public class G { K k = new K(); }\n"}, // reads K.class
    };
    const QDateTime now = QDateTime::currentDateTime();
    const QString dir = m_strRoot + QStringLiteral("proj/");
    RecordingHost host;
    CBuildEngine engine(host);
    host.pEngine = &engine;
    QStringList files;
    for (const auto& [name, text] : sources)
        files << dir + name;
    host.OpenProject(files, QStringLiteral("Main.java"));
    auto setTime = [](const QString& path, const QDateTime& when) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    QByteArray oldF;
    QByteArray currentK;
    auto startState = [&] {
        RemoveClassFiles(dir);
        for (const auto& [name, text] : sources) {
            WriteFile(dir + name, text);
            setTime(dir + name, now.addSecs(-100));
        }
        if (oldF.isEmpty()) {
            QCOMPARE(RunJavac(dir, {"F.java", "K.java"}), 0);
            oldF = ReadFile(dir + QStringLiteral("F.class"));
            currentK = ReadFile(dir + QStringLiteral("K.class"));
        }
        WriteFile(dir + QStringLiteral("F.class"), oldF);
        setTime(dir + QStringLiteral("F.class"), now.addSecs(-200));
        WriteFile(dir + QStringLiteral("K.class"), currentK);
        setTime(dir + QStringLiteral("K.class"), now.addSecs(-50));
    };

    // One compile after another: javac processes.
    startState();
    engine.Toolchain().SetWarmCompilerEnabled(false);
    engine.RebuildAll(POSITION());
    QVERIFY(host.WaitForBuildEnd());
    const QString inTurnPane = host.pane;
    const std::map<QString, QByteArray> inTurnClasses = ClassFiles(dir);
    QCOMPARE(engine.CompilesTakenAhead(), 0);

    // Run ahead by the warm compiler.
    startState();
    engine.Toolchain().SetWarmCompilerEnabled(true);
    engine.RebuildAll(POSITION());
    QVERIFY(host.WaitForBuildEnd());
    QCOMPARE(host.pane, inTurnPane);
    QCOMPARE(ClassFiles(dir), inTurnClasses);
    // Main's first compile, A (with B), C, E (with the newer F.java), I, J and G counted
    // as run ahead; D was compiled again in turn (N, which it looks for, was written
    // before its turn), and Main's second compile was never sent ahead.
    QCOMPARE(engine.CompilesTakenAhead(), 7);
    QVERIFY(inTurnClasses.count(QStringLiteral("N.class")) &&
            inTurnClasses.count(QStringLiteral("D.class")));
}

void TestWarmCompiler::stopDuringAWarmCompile()
{
    // A compile that does not end: an annotation processor found on $CLASSPATH that
    // never finishes its start (JDKs before 23 run such processors by default).
    const QString processors = m_strRoot + QStringLiteral("processors");
    if (!BuildProcessor(processors, QStringLiteral("Slow"), kSlowProcessor))
        QSKIP("this JDK does not run annotation processors found on the class path");

    AppFixture app;
    QVERIFY(app.Start());
    const QString hello =
        WriteFile(m_strRoot + QStringLiteral("app/Hello.java"), "class Hello {}\n");
    CDravoltView* pEditor = app.OpenEditor(hello);
    QVERIFY(pEditor);
    {
        const ScopedEnv classPath("CLASSPATH", QFile::encodeName(processors));
        app.Command(ID_BUILD_COMPILE);
        QVERIFY(g_buildState.m_bBuilding);
        auto* pWarm = dynamic_cast<CWarmCompile*>(g_buildState.m_hProcess);
        QVERIFY(pWarm);
        const ProcessWatch service(pWarm->ProcessId());
        // Stopped once the service is in the compile: the processor says it has begun.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(processors + QStringLiteral("/started")),
                                 120000);
        QVERIFY(g_buildState.m_bBuilding);
        app.Command(ID_BUILD_STOP);
        QVERIFY(WaitForBuildEnd(10000));
        QCOMPARE(PaneText(), QStringLiteral("Wait, Compiling file ") + hello +
                                 QStringLiteral("...\nUser Abort...\n"));
        QTRY_VERIFY(service.Gone());
    }
    // The next compile is warm again.
    app.Command(ID_BUILD_COMPILE);
    QVERIFY(dynamic_cast<CWarmCompile*>(g_buildState.m_hProcess));
    QVERIFY(WaitForBuildEnd());
    QVERIFY2(PaneText().endsWith(QStringLiteral("File Compiled...\nNo Errors...")),
             qPrintable(PaneText()));
    QVERIFY(app.Close());
}

void TestWarmCompiler::stopRebuildAllAtAFileBoundary()
{
    // A Rebuild All whose third file never compiles, the files after it compiled ahead:
    // stopped there, the class files on disk are those of the files the pane shows done.
    const QString processors = m_strRoot + QStringLiteral("processors");
    if (!BuildProcessor(processors, QStringLiteral("Hang"), kHangProcessor))
        QSKIP("this JDK does not run annotation processors found on the class path");
    const ScopedEnv classPath("CLASSPATH", QFile::encodeName(processors) + ":.");
    const QString dir = m_strRoot + QStringLiteral("proj/");
    RecordingHost host;
    CBuildEngine engine(host);
    host.pEngine = &engine;
    host.project.m_bOpen = TRUE;
    for (const char* pszName : {"A", "B", "Hang", "C", "D"})
        host.project.m_fileList.AddTail(
            WriteFile(dir + QLatin1String(pszName) + QStringLiteral(".java"),
                      QByteArray("public class ") + pszName + " {}\n"));
    engine.RebuildAll(POSITION());
    QTRY_VERIFY_WITH_TIMEOUT(host.pane.endsWith(QStringLiteral("Hang.java...\n")), 60000);
    // Time for the compiles after it to be done ahead.
    QTest::qWait(2000);
    QVERIFY(g_buildState.m_bBuilding);
    engine.Stop();
    QVERIFY(host.WaitForBuildEnd(10000));
    QVERIFY2(host.pane.endsWith(QStringLiteral("Hang.java...\nUser Abort...\n")),
             qPrintable(host.pane));
    QCOMPARE(host.pane.count(QStringLiteral("File Compiled...")), 2);
    std::vector<QString> names;
    for (const auto& [name, bytes] : ClassFiles(dir))
        names.push_back(name);
    QCOMPARE(names, (std::vector<QString>{"A.class", "B.class"}));
    QCOMPARE(host.nBeeps, 1);
}

void TestWarmCompiler::failureOfJavacRunsAsProcess()
{
    // A compile whose annotation processor throws: javac prints the stack trace through
    // whoever called it, so it is compiled again as a javac process, and the service goes.
    const QString processors = m_strRoot + QStringLiteral("processors");
    const QByteArray source = "import java.util.Set;\n"
                              "import javax.annotation.processing.*;\n"
                              "import javax.lang.model.element.TypeElement;\n"
                              "@SupportedAnnotationTypes(\"*\")\n"
                              "public class Greedy extends AbstractProcessor {\n"
                              "    public boolean process(Set<? extends TypeElement> a, "
                              "RoundEnvironment r) {\n"
                              "        throw new OutOfMemoryError();\n"
                              "    }\n"
                              "}\n";
    if (!BuildProcessor(processors, QStringLiteral("Greedy"), source))
        QSKIP("this JDK does not run annotation processors found on the class path");
    const ScopedEnv classPath("CLASSPATH", QFile::encodeName(processors) + ":.");
    const QString hello =
        WriteFile(m_strRoot + QStringLiteral("app/Hello.java"), "class Hello {}\n");
    const JavaCommand command = CJavaToolchain::CompileCommand(hello);
    std::unique_ptr<CCompileJob> pJob = StartWarm(command);
    auto* pWarm = dynamic_cast<CWarmCompile*>(pJob.get());
    QVERIFY(pWarm);
    const pid_t service = pWarm->ProcessId();
    const Outcome warm = Finish(*pJob, m_strRoot);
    QVERIFY(pWarm->RanAsProcess());
    QCOMPARE(warm.exit.nCode, 3);
    QVERIFY2(warm.output.contains("\tat jdk.compiler/com.sun.tools.javac.Main.main("), warm.output);
    QVERIFY(!m_toolchain->ServiceFor(command.workDir) ||
            !m_toolchain->ServiceFor(command.workDir)->IsUsable());
    QVERIFY(service > 0);
}

void TestWarmCompiler::profileTurnsItOff()
{
    AppFixture app;
    app.Config().WriteProfile("[Build]\nWarmCompiler=0\n");
    QVERIFY(app.Start());
    const QString hello = WriteFile(m_strRoot + QStringLiteral("Hello.java"), "class Hello {}\n");
    QVERIFY(app.OpenEditor(hello));
    app.Command(ID_BUILD_COMPILE);
    QVERIFY(dynamic_cast<CCompilerProcess*>(g_buildState.m_hProcess));
    QVERIFY(WaitForBuildEnd());
    QVERIFY(!g_pMainFrame->Build().Toolchain().ServiceFor(m_strRoot));
    QVERIFY(app.Close());
}

QTEST_MAIN(TestWarmCompiler)
#include "tst_warmcompiler.moc"
