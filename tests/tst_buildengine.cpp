// The build driven through a recording host: what a compiler that fails without a word
// shows, Rebuild All's progress in the status bar, the folder kept with the compiler's
// messages, and compilers that never outlive Vesk.

#include "BuildTools.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CCompileJob.h"
#include "build/CCompilerService.h"
#include "build/CJavaToolchain.h"
#include "build/ChildProcess.h"
#include "resources/ResourceTables.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A compiler that puts a class file beside the source, as javac does.
const QByteArray kQuickCompiler = "touch \"${1%.java}.class\"\n";

// Run as a program of its own (the test starts itself with VESK_TEST_PARENT set): starts
// the compiler named in VESK_TEST_COMPILER as the build starts one, or the warm compiler
// for the source named in VESK_TEST_WARM, writes its process id to VESK_TEST_PARENT's
// file, and waits to be killed.
int RunAsParentOfACompiler()
{
    // Stays negative when neither branch gets a compiler running.
    pid_t pid = -1;
    // Declared outside the branch so that it still exists in the endless loop below. Its
    // destructor does not run there, so an orderly shutdown cannot be what ends the compiler.
    CJavaToolchain toolchain;
    if (qEnvironmentVariableIsSet("VESK_TEST_WARM")) {
        const JavaCommand command =
            CJavaToolchain::CompileCommand(qEnvironmentVariable("VESK_TEST_WARM"));
        toolchain.Prepare(command);
        // Null when no warm compiler serves this folder; the process id then stays -1.
        if (const CCompilerService* pService = toolchain.ServiceFor(command.workDir))
            pid = pService->ProcessId();
    } else {
        ChildSpec spec;
        spec.program = qEnvironmentVariable("VESK_TEST_COMPILER");
        int nError = 0;
        pid = StartChild(spec, &nError);
    }
    // No file is written in this case, so the waiting test runs into its timeout.
    if (pid < 0)
        return 1;
    // Written only once the compiler runs: the file's contents are the sign the test waits for.
    WriteFile(qEnvironmentVariable("VESK_TEST_PARENT"), QByteArray::number(pid));
    // pause returns after a signal that was handled, hence the loop.
    for (;;)
        ::pause();
}
} // namespace

class TestBuildEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void compilerThatFailsSilently_data();
    void compilerThatFailsSilently();
    void progressInTheStatusBar();
    void messagesKeepTheirFolder();
    void compilerNeverOutlivesVesk_data();
    void compilerNeverOutlivesVesk();
    void outputIsCutAtTheLimit_data();
    void outputIsCutAtTheLimit();
    void largeOutputInPiecesOfWholeLines_data();
    void largeOutputInPiecesOfWholeLines();
    void outputLimitFromTheProfile_data();
    void outputLimitFromTheProfile();

private:
    // Writes a source below the test's own directory and returns its full path.
    QString Source(const QString& relative, const QByteArray& text = "class X {}\n");

    // The directory comes first and the engine last, so that even without cleanup() they are
    // destroyed in the reverse order: the engine, the host it refers to, then the files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingHost> m_host;
    std::unique_ptr<CBuildEngine> m_engine;
};

void TestBuildEngine::initTestCase()
{
    // Most tests here run the engine without a CDravoltApp, so the string resources are registered
    // by hand, once for the whole run.
    RegisterResourceStrings();
}

// Runs before every test and every data row, so no row sees files, pane text or counters of
// another.
void TestBuildEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_host = std::make_unique<RecordingHost>();
    // The engine takes the host by reference, and the host needs a pointer back, which can only be
    // set once the engine exists.
    m_engine = std::make_unique<CBuildEngine>(*m_host);
    m_host->pEngine = m_engine.get();
}

void TestBuildEngine::cleanup()
{
    // A failed check leaves the test at once, possibly with a compiler still running. The build
    // state is global, so the build has to be stopped and its end awaited, or the next test would
    // start inside it.
    if (g_buildState.m_bBuilding) {
        m_engine->Stop();
        m_host->WaitForBuildEnd();
    }
    // The engine refers to the host, so it goes first; the directory goes last, when nothing works
    // in it any more.
    m_engine.reset();
    m_host.reset();
    m_dir.reset();
}

QString TestBuildEngine::Source(const QString& relative, const QByteArray& text)
{
    return WriteFile(m_dir->filePath(relative), text);
}

void TestBuildEngine::compilerThatFailsSilently_data()
{
    QTest::addColumn<QByteArray>("compiler");
    QTest::addColumn<QString>("shown"); // after "File Compiled...\n"
    QTest::newRow("fails without a word")
        << QByteArray("exit 3\n") << "The compiler failed with exit status 3 and wrote no message.";
    // The script sends the signal to its own shell. SIGSEGV is signal 11 on Linux, the number the
    // message shows.
    QTest::newRow("killed by a signal")
        << QByteArray("kill -SEGV $$\n")
        << "The compiler was ended by signal 11 and wrote no message.";
    QTest::newRow("succeeds without a word") << QByteArray("exit 0\n") << "No Errors...";
    // With messages to show, the exit status is not mentioned, although the compiler failed here
    // too.
    QTest::newRow("fails with its messages")
        << QByteArray("echo 'A.java:1: error: x'\nexit 1\n")
        << "\n--------------------------- Errors ---------------------------\n"
           "A.java:1: error: x\n\n\n" +
               QString(77, u'-') +
               "\nDouble click on the line with file name\nand error number to locate the "
               "error.";
}

void TestBuildEngine::compilerThatFailsSilently()
{
    QFETCH(QByteArray, compiler);
    QFETCH(QString, shown);
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), compiler);
    const QString path = Source(QStringLiteral("A.java"));
    // Compile only starts the build; its result is there after WaitForBuildEnd.
    QVERIFY(m_engine->Compile(path));
    QVERIFY(m_host->WaitForBuildEnd());
    QCOMPARE(m_host->pane, QStringLiteral("Wait, Compiling file ") + path +
                               QStringLiteral("...\nFile Compiled...\n") + shown);
    // One beep for each build, whether it succeeded or not.
    QCOMPARE(m_host->nBeeps, 1);
}

void TestBuildEngine::progressInTheStatusBar()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kQuickCompiler);
    CStringList& list = m_host->project.m_fileList;
    m_host->project.m_bOpen = TRUE;
    const QString a = Source(QStringLiteral("p/A.java"));
    const QString b = Source(QStringLiteral("p/B.java"));
    const QString c = Source(QStringLiteral("p/C.java"));
    const QString upToDate = Source(QStringLiteral("p/D.java"));
    // Written after D.java, so the class file is not older than its source and D needs no
    // compiling.
    Source(QStringLiteral("p/D.class"));
    // Five entries, of which three are counted: the page is not a Java source and D is up to date.
    for (const QString& path : {a, Source(QStringLiteral("p/page.html")), b, upToDate, c})
        list.AddTail(path);
    // The main class is compiled first although it comes after A in the list.
    m_host->project.m_strMainClass = QStringLiteral("B.java");

    // An empty position makes the build go through the list from its beginning.
    m_engine->RebuildAll(POSITION());
    QVERIFY(m_host->WaitForBuildEnd());
    // The empty text at the end clears the status bar.
    QCOMPARE(m_host->statuses, (QStringList{"Compiling 1 of 3: B.java", "Compiling 2 of 3: A.java",
                                            "Compiling 3 of 3: C.java", QString()}));
    // The pane's texts are those of a Rebuild All without the status bar.
    const QString separator = QStringLiteral("\n\n--------------------------------------------\n");
    const QString clean = QStringLiteral("...\nFile Compiled...\nNo Errors...");
    QCOMPARE(m_host->pane, QStringLiteral("Searching for modified files...\nWait, Compiling file "
                                          "B.java") +
                               clean + separator + QStringLiteral("Wait, Compiling file ") + a +
                               clean + separator + QStringLiteral("Wait, Compiling file ") + c +
                               clean);
    QCOMPARE(m_host->nBeeps, 1);

    // A main class that does not compile is compiled again at its entry: one more file
    // than counted.
    tools.Add(QStringLiteral("javac"), "case \"$1\" in B.java) exit 1;; esac\n" + kQuickCompiler);
    // B is out of date again, while A, C and D keep their class files; the count therefore starts
    // at 1.
    QFile::remove(m_dir->filePath(QStringLiteral("p/B.class")));
    // Without this the list would still hold the four texts of the first build.
    m_host->statuses.clear();
    m_engine->RebuildAll(POSITION());
    QVERIFY(m_host->WaitForBuildEnd());
    // B fails as the main class and still has no class file when its entry in the list is reached.
    // The total grows with it, so the text reads "2 of 2" and not "2 of 1".
    QCOMPARE(m_host->statuses,
             (QStringList{"Compiling 1 of 1: B.java", "Compiling 2 of 2: B.java", QString()}));
}

void TestBuildEngine::messagesKeepTheirFolder()
{
    FakeTools tools;
    // Prints the fifth argument as the file name, which shows the path the compiler was given for
    // the source.
    tools.Add(QStringLiteral("javac"), "echo \"$5:1: error: x\"\n");
    const QString main = Source(QStringLiteral("proj/src/com/acme/Main.java"), "package com.acme;");
    QVERIFY(m_engine->Compile(main));
    QVERIFY(m_host->WaitForBuildEnd());
    QCOMPARE(m_host->compilerOutput.size(), 1);
    QCOMPARE(m_host->compilerOutput[0].first, QStringLiteral("com/acme/Main.java:1: error: x\n"));
    // The folder is the source path without the directories of its package. Joined with
    // "com/acme/Main.java" from the message, it leads back to the file.
    QCOMPARE(m_host->compilerOutput[0].second, m_dir->filePath(QStringLiteral("proj/src/")));
}

void TestBuildEngine::compilerNeverOutlivesVesk_data()
{
    QTest::addColumn<bool>("bWarm");
    QTest::newRow("javac process") << false;
    QTest::newRow("warm compiler") << true;
}

void TestBuildEngine::compilerNeverOutlivesVesk()
{
    // A Vesk that is killed: its compiler goes with it.
    QFETCH(bool, bWarm);
    FakeTools tools;
    const QString compiler = tools.Add(QStringLiteral("javac"), "exec sleep 600\n");
    const QString pidFile = m_dir->filePath(QStringLiteral("compiler.pid"));
    const ScopedEnv parent("VESK_TEST_PARENT", QFile::encodeName(pidFile));
    const ScopedEnv program("VESK_TEST_COMPILER", QFile::encodeName(compiler));
    // The warm compiler runs on the JDK's own javac, not on the stand-in above.
    std::unique_ptr<FakeTools> jdkOnly;
    std::unique_ptr<ScopedEnv> warm;
    std::unique_ptr<ScopedEnv> jar;
    if (bWarm) {
        jdkOnly = std::make_unique<FakeTools>();
        const QString realJavac =
            QFileInfo(QStandardPaths::findExecutable(QStringLiteral("javac"),
                                                     {QStringLiteral("/usr/bin")}))
                .canonicalFilePath();
        QVERIFY(!realJavac.isEmpty());
        QFile::link(realJavac, jdkOnly->Path() + QStringLiteral("/javac"));
        warm = std::make_unique<ScopedEnv>("VESK_TEST_WARM",
                                           QFile::encodeName(Source(QStringLiteral("w/A.java"))));
        jar = std::make_unique<ScopedEnv>("VESK_COMPILER_SERVICE",
                                          QFile::encodeName(CJavaToolchain::ServiceJar()));
        QVERIFY(!CJavaToolchain::ServiceJar().isEmpty());
    }
    ChildSpec spec;
    spec.program = QCoreApplication::applicationFilePath();
    int nError = 0;
    const pid_t vesk = StartChild(spec, &nError);
    QVERIFY(vesk > 0);
    QTRY_VERIFY(!ReadFile(pidFile).isEmpty());
    const qint64 pid = ReadFile(pidFile).toLongLong();
    QVERIFY(pid > 0);
    const ProcessWatch service(pid);
    QVERIFY(!service.Gone());
    QCOMPARE(::kill(vesk, SIGKILL), 0);
    int status = 0;
    QCOMPARE(::waitpid(vesk, &status, 0), vesk);
    QTRY_VERIFY(service.Gone());
}

void TestBuildEngine::outputIsCutAtTheLimit_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("shown"); // bytes of the output shown; all of it when -1
    // Exactly 100 bytes: 17 for the beginning, 82 letters and the line end.
    const QByteArray line = QByteArray("A.java:1: error: ") + QByteArray(82, 'e') + '\n';
    QTest::newRow("below the limit") << line.repeated(3) << qint64(1000) << -1;
    // 10 lines make 1000 bytes, equal to the limit, and nothing is cut.
    QTest::newRow("exactly the limit") << line.repeated(10) << qint64(1000) << -1;
    // The limit of 1050 falls into the eleventh line, so the cut moves back to the end of the
    // tenth, at 1000.
    QTest::newRow("cut after the last whole line") << line.repeated(50) << qint64(1050) << 1000;
    // There is no line end to move back to, so the cut is at the limit itself.
    QTest::newRow("one line longer than the limit")
        << QByteArray(200000, 'x') << qint64(100000) << 100000;
    // Two-byte characters: a cut at an odd byte would part one.
    QTest::newRow("never inside a UTF-8 character")
        << QByteArray("\xc3\xa9").repeated(100000) << qint64(100001) << 100000;
}

void TestBuildEngine::outputIsCutAtTheLimit()
{
    QFETCH(QByteArray, output);
    QFETCH(qint64, limit);
    QFETCH(int, shown);
    FakeTools tools;
    // The output goes through a file and cat, so the shell does not interpret any of its bytes.
    const QString written = WriteFile(m_dir->filePath("output.txt"), output);
    tools.Add(QStringLiteral("javac"), "cat '" + QFile::encodeName(written) + "'\n");
    m_engine->SetOutputLimit(limit);
    QVERIFY(m_engine->Compile(Source(QStringLiteral("A.java"))));
    QVERIFY(m_host->WaitForBuildEnd());

    QString messages;
    // The output may arrive in several pieces; only their sum is compared.
    for (const auto& piece : m_host->compilerOutput)
        messages += piece.first;
    const QByteArray kept = shown < 0 ? output : output.left(shown);
    QCOMPARE(messages.toUtf8(), kept);
    if (shown < 0) {
        QVERIFY(!m_host->pane.contains("cut here"));
    } else {
        // The shown and the full size are looked for separately, because the text after each
        // bracket is left open.
        const QString cut =
            QStringLiteral("--- The compiler's output is cut here, after %1 bytes (")
                .arg(QLocale::c().toString(shown));
        const QString of =
            QStringLiteral(" of %1 bytes (").arg(QLocale::c().toString(output.size()));
        QVERIFY2(m_host->pane.contains(cut) && m_host->pane.contains(of),
                 qPrintable(m_host->pane.right(300)));
    }
    // The separator and the hint follow either way.
    QVERIFY(m_host->pane.endsWith("and error number to locate the error."));
}

void TestBuildEngine::largeOutputInPiecesOfWholeLines_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("utf8");
    // Lines of varying length so that the pieces end at different places in them.
    QByteArray lines;
    // Ten megabytes, well below the default limit of 64. Each line has a two-byte character, so a
    // piece ending inside one would be noticed.
    for (int i = 0; lines.size() < 10 * 1024 * 1024; ++i)
        lines +=
            "A.java:" + QByteArray::number(i) + ": \xc3\xa9rror " + QByteArray(i % 200, 'z') + '\n';
    QTest::newRow("UTF-8") << lines << true;
    // One Latin-1 byte far into the output: all of it is Latin-1, not the last piece only.
    QTest::newRow("Latin-1 late") << lines + "A.java:1: \xe9\n" << false;
}

void TestBuildEngine::largeOutputInPiecesOfWholeLines()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, utf8);
    FakeTools tools;
    const QString written = WriteFile(m_dir->filePath("output.txt"), output);
    tools.Add(QStringLiteral("javac"), "cat '" + QFile::encodeName(written) + "'\n");
    QVERIFY(m_engine->Compile(Source(QStringLiteral("A.java"))));
    QVERIFY(m_host->WaitForBuildEnd());
    // With a single piece the checks below would say nothing about where pieces end.
    QVERIFY(m_host->compilerOutput.size() > 1);
    QString messages;
    for (const auto& piece : m_host->compilerOutput) {
        // This holds for the last piece as well, because both outputs end with a line end.
        QVERIFY(piece.first.endsWith(u'\n'));
        messages += piece.first;
    }
    // In the Latin-1 row the two bytes of each accented letter become two characters, from the
    // first line on. The encoding thus has to be settled before the first piece is passed on.
    QCOMPARE(messages, utf8 ? QString::fromUtf8(output) : QString::fromLatin1(output));
    QVERIFY(!m_host->pane.contains("cut here"));
}

void TestBuildEngine::outputLimitFromTheProfile_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("no setting") << QByteArray() << 64;
    QTest::newRow("one") << QByteArray("[Output]\nCompilerOutputMB=1\n") << 1;
    QTest::newRow("more") << QByteArray("[Output]\nCompilerOutputMB=512\n") << 512;
    // Zero does not mean "no output" or "no limit": it gives the default, as a value that is no
    // number does.
    QTest::newRow("zero") << QByteArray("[Output]\nCompilerOutputMB=0\n") << 64;
    QTest::newRow("no number") << QByteArray("[Output]\nCompilerOutputMB=lots\n") << 64;
    // Held at 4095 megabytes, which is 4,293,918,720 bytes and just fits into 32 unsigned bits.
    QTest::newRow("past 4 GB") << QByteArray("[Output]\nCompilerOutputMB=999999\n") << 4095;
}

void TestBuildEngine::outputLimitFromTheProfile()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, megabytes);
    AppFixture app;
    // Written before Start, so that the application finds the setting when it comes up.
    app.Config().WriteProfile(profile);
    QVERIFY(app.Start());
    // Widened before the shift: from 2048 megabytes on, the number of bytes no longer fits into an
    // int.
    QCOMPARE(app.Frame()->Build().GetOutputLimit(), qint64(megabytes) << 20);
}

int main(int argc, char* argv[])
{
    // Decided before the QApplication is made, so the process that only holds a compiler needs no
    // display. This check is why the file has a main of its own instead of QTEST_MAIN.
    if (qEnvironmentVariableIsSet("VESK_TEST_PARENT"))
        return RunAsParentOfACompiler();
    QApplication app(argc, argv);
    TestBuildEngine test;
    // The number of failed tests becomes the exit status, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_buildengine.moc"
