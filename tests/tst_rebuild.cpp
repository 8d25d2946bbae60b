// Rebuild All: what is out of date, the walk over the project's files with the main
// class first, and how the walk ends when it is stopped, closed or its list changes.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CCompilerProcess.h"
#include "build/OutOfDate.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/PostedMessage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

namespace
{
// The tests compare the output pane with these texts character by character, so a changed newline
// or dash in the program's messages must be changed here as well.
const QString kSearching = QStringLiteral("Searching for modified files...\n");
const QString kSeparator = QStringLiteral("\n\n--------------------------------------------\n");
// This has no newline at its end, which lets a test use endsWith() to show that nothing, not even
// a separator, followed the last report.
const QString kCompiledClean = QStringLiteral("File Compiled...\nNo Errors...");

// A compiler that puts a class file beside the source, as javac does.
const QByteArray kQuickCompiler = "touch \"${1%.java}.class\"\n";

// Sets the modification time through an open file, because setFileTime() needs one. A failed
// QVERIFY returns from this helper alone, so the calling test runs on with the failure recorded.
void SetTime(const QString& path, const QDateTime& when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

CProject* Project()
{
    return g_pApp->m_pProject;
}
} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so no test sees another's
// files, project or output. Most walk tests replace javac with a small shell script, then check
// the exact pane text, which class files exist and how many beeps were heard. A build goes on
// through posted messages, so a test that starts a compile has to let events run before it looks
// at the result.
class TestRebuild : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void needsCompiling_data();
    void needsCompiling();
    void classFilePath();
    void filesOnDisk_data();
    void filesOnDisk();

    void sequenceWithRealCompiler();
    void nothingToCompile_data();
    void nothingToCompile();
    void failingMainClassIsCompiledAgain();
    void stopDuringSecondOfThree();
    void stopWhileFinishing();
    void listReplacedBetweenFiles();
    void laterFileCannotStart();
    void closeBetweenFiles();
    void resumptionAfterTheEndDoesNothing();
    void stopBetweenFiles();
    void refusedSaveEndsAtOnce();

private:
    QString File(const QString& name, const QByteArray& text = "class X {}\n");
    void OpenProject(const QStringList& paths, const QString& mainClass);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<BeepCounter> m_beeps;
};

void TestRebuild::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_app = std::make_unique<AppFixture>();
    m_beeps = std::make_unique<BeepCounter>();
    QVERIFY(m_app->Start());
}

void TestRebuild::cleanup()
{
    // A build is still running here if a test failed halfway. It is stopped and waited for so that
    // no compiler is left working in the directory that is about to be removed. The window may be
    // gone already, hence the check of g_pMainFrame.
    if (g_buildState.m_bBuilding && g_pMainFrame) {
        g_pMainFrame->ExecuteCommand(ID_BUILD_STOP);
        WaitForBuildEnd();
    }
    // The tests fill the project by hand with no project file behind it, so it is marked closed
    // and emptied by hand before the application shuts down.
    if (Project()) {
        Project()->m_bOpen = FALSE;
        Project()->m_fileList.RemoveAll();
    }
    QVERIFY(m_app->Close());
    m_app.reset();
    m_beeps.reset();
    // The directory goes last, after the application that had files in it open.
    m_dir.reset();
}

QString TestRebuild::File(const QString& name, const QByteArray& text)
{
    return WriteFile(m_dir->filePath(name), text);
}

// Fills the project's fields directly. AddTail keeps the order of paths, which is the order of the
// walk. The entries are full paths while mainClass is a bare file name such as "B.java"; an empty
// one means that no file goes first.
void TestRebuild::OpenProject(const QStringList& paths, const QString& mainClass)
{
    Project()->m_bOpen = TRUE;
    for (const QString& path : paths)
        Project()->m_fileList.AddTail(path);
    Project()->m_strMainClass = mainClass;
}

// Times are in seconds and an empty optional stands for a file that is not there. A file is
// compiled if either time is missing or the class file is strictly older: 99 against 100 compiles,
// 100 against 100 does not.
void TestRebuild::needsCompiling_data()
{
    using Time = std::optional<std::int64_t>;
    QTest::addColumn<Time>("source");
    QTest::addColumn<Time>("classFile");
    QTest::addColumn<bool>("bCompile");
    QTest::newRow("source not there") << Time() << Time(100) << true;
    QTest::newRow("class file not there") << Time(100) << Time() << true;
    QTest::newRow("class file older") << Time(100) << Time(99) << true;
    QTest::newRow("same second") << Time(100) << Time(100) << false;
    QTest::newRow("class file newer") << Time(100) << Time(101) << false;
    // Negative times are ordinary times, not a mark for a missing file: -6 is older than -5, so
    // this compiles.
    QTest::newRow("before 1970") << Time(-5) << Time(-6) << true;
}

void TestRebuild::needsCompiling()
{
    using Time = std::optional<std::int64_t>;
    QFETCH(Time, source);
    QFETCH(Time, classFile);
    QFETCH(bool, bCompile);
    QCOMPARE(NeedsCompiling(source, classFile), bCompile);
}

void TestRebuild::classFilePath()
{
    QCOMPARE(ClassFilePath(QStringLiteral("/w/hello/Hello.java")),
             QStringLiteral("/w/hello/Hello.class"));
    // The extension is matched without regard to case, and just the last one is replaced, so the
    // dot inside "My.Test" stays.
    QCOMPARE(ClassFilePath(QStringLiteral("/w/My.Test.JAVA")), QStringLiteral("/w/My.Test.class"));
}

void TestRebuild::filesOnDisk_data()
{
    QTest::addColumn<bool>("bSource");
    QTest::addColumn<int>("nClassOffset"); // seconds after the source; < -100: none
    QTest::addColumn<bool>("bCompile");
    // The offset of 0 still creates a class file here, so the row shows that a missing source
    // alone is enough to ask for a compile.
    QTest::newRow("no source") << false << 0 << true;
    QTest::newRow("no class file") << true << -1000 << true;
    QTest::newRow("older by a second") << true << -1 << true;
    QTest::newRow("same time") << true << 0 << false;
    QTest::newRow("newer") << true << 5 << false;
}

void TestRebuild::filesOnDisk()
{
    QFETCH(bool, bSource);
    QFETCH(int, nClassOffset);
    QFETCH(bool, bCompile);
    const QString source = m_dir->filePath(QStringLiteral("A.java"));
    // Both files get their times from this one value, a day back, so the outcome does not depend
    // on how fast the test writes them.
    const QDateTime when = QDateTime::currentDateTime().addDays(-1);
    if (bSource) {
        File(QStringLiteral("A.java"));
        SetTime(source, when);
    }
    // An offset of -1 still makes a class file, one second older than the source; -1000 makes
    // none. The time is set after the writing, which would otherwise leave the current time on the
    // file.
    if (nClassOffset >= -100) {
        File(QStringLiteral("A.class"));
        SetTime(m_dir->filePath(QStringLiteral("A.class")), when.addSecs(nClassOffset));
    }
    QCOMPARE(SourceNeedsCompiling(source), bCompile);
}

void TestRebuild::sequenceWithRealCompiler()
{
    const QString a = File(QStringLiteral("A.java"), "public class A {}\n");
    const QString page = File(QStringLiteral("page.html"), "<html></html>\n");
    const QString b = File(QStringLiteral("B.java"), "public class B {}\n");
    File(QStringLiteral("A.class"), "old");
    // The old class file is three bytes long and a day older than its source. That makes A.java
    // out of date, and a size above 3 later proves that the compiler really replaced it.
    SetTime(m_dir->filePath(QStringLiteral("A.class")), QDateTime::currentDateTime().addDays(-1));
    // The main class is last in the list, so its place at the top of the output can come from
    // nothing but the main class rule.
    OpenProject({a, page, b}, QStringLiteral("B.java"));
    // An open editor with changes is saved first, without a question.
    CDocument* pDoc = g_pApp->OpenDocumentFile(b);
    auto* pEditor = dynamic_cast<CDravoltView*>(pDoc->GetFirstView());
    QVERIFY(pEditor);
    // The caret moves to the end first because insert() writes at the caret, and the saved file is
    // later checked for ending in this line.
    pEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pEditor->insert(QStringLiteral("// saved\n"));

    m_app->Command(ID_BUILD_REBUILDALL);
    QVERIFY(WaitForBuildEnd());
    // The main class is named by its bare name, the files of the walk by full path. page.html gets
    // no line, and B.java is not compiled again since its class file is now up to date. A
    // separator still closes the text, as A.java is not the last entry in the list.
    QCOMPARE(PaneText(), kSearching + QStringLiteral("Wait, Compiling file B.java...\n") +
                             kCompiledClean + kSeparator + QStringLiteral("Wait, Compiling file ") +
                             a + QStringLiteral("...\n") + kCompiledClean + kSeparator);
    // One beep marks the end of the whole walk, not of each file.
    QCOMPARE(m_beeps->Count(), 1);
    QVERIFY(m_app->Prompts().asked.empty());
    QVERIFY(ReadFile(b).endsWith("// saved\n"));
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("A.class"))).size() > 3);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("B.class"))));
    QVERIFY(m_app->IsEnabled(ID_BUILD_REBUILDALL));
}

void TestRebuild::nothingToCompile_data()
{
    QTest::addColumn<bool>("bSources");
    QTest::addColumn<QString>("mainClass");
    QTest::newRow("no sources in the list") << false << "";
    QTest::newRow("all up to date, no main class") << true << "";
    // An unknown main class is no error: the walk simply goes through the list, with the same
    // result as having no main class.
    QTest::newRow("main class not in the list") << true << "Missing.java";
}

void TestRebuild::nothingToCompile()
{
    QFETCH(bool, bSources);
    QFETCH(QString, mainClass);
    QStringList paths{File(QStringLiteral("index.html"))};
    if (bSources) {
        paths << File(QStringLiteral("A.java")) << File(QStringLiteral("A.class"));
        // paths[1] is A.java, dated a day back, while A.class was written just now and so is
        // newer.
        SetTime(paths[1], QDateTime::currentDateTime().addDays(-1));
    }
    OpenProject(paths, mainClass);
    // The exact comparison below also proves that a rebuild clears what the pane held before.
    g_pMainFrame->AppendOutput(QStringLiteral("earlier output"));
    m_app->Command(ID_BUILD_REBUILDALL);
    // There is no wait here: with nothing to compile, the build is over by the time the command
    // returns.
    QVERIFY(!g_buildState.m_bBuilding);
    QCOMPARE(PaneText(), kSearching + QStringLiteral("No modified files in the project found.\n"));
    QCOMPARE(m_beeps->Count(), 0);
}

void TestRebuild::failingMainClassIsCompiledAgain()
{
    FakeTools tools;
    // For Broken.java the script prints an error and leaves no class file. The pattern has no
    // directory in it, so the file name has to reach the compiler bare even when the pane shows
    // the full path.
    tools.Add(QStringLiteral("javac"), "case \"$1\" in\n"
                                       "Broken.java) echo \"Broken.java:1: error: x\" ;;\n"
                                       "*) touch \"${1%.java}.class\" ;;\n"
                                       "esac\n");
    const QString broken = File(QStringLiteral("Broken.java"));
    const QString other = File(QStringLiteral("Other.java"));
    // The most recently added entry comes first in the list.
    Project()->m_fileList.AddHead(other);
    // Added at the head after Other.java, so the walk meets Broken.java first.
    Project()->m_fileList.AddHead(broken);
    Project()->m_bOpen = TRUE;
    Project()->m_strMainClass = QStringLiteral("broken.JAVA"); // found without regard to case
    m_app->Command(ID_BUILD_REBUILDALL);
    QVERIFY(WaitForBuildEnd());
    const QString errors =
        QStringLiteral("File Compiled...\n\n--------------------------- Errors "
                       "---------------------------\nBroken.java:1: error: x\n\n\n") +
        QString(77, QLatin1Char('-')) +
        QStringLiteral("\nDouble click on the line with file name\nand error number to locate "
                       "the error.");
    // Broken.java appears twice: once as the main class, then again in the walk, because the
    // failed compile left it without a class file. The errors do not keep Other.java from being
    // compiled. It is the last entry, so no separator follows it.
    QCOMPARE(PaneText(), kSearching + QStringLiteral("Wait, Compiling file Broken.java...\n") +
                             errors + kSeparator + QStringLiteral("Wait, Compiling file ") +
                             broken + QStringLiteral("...\n") + errors + kSeparator +
                             QStringLiteral("Wait, Compiling file ") + other +
                             QStringLiteral("...\n") + kCompiledClean);
    QCOMPARE(m_beeps->Count(), 1);
}

void TestRebuild::stopDuringSecondOfThree()
{
    FakeTools tools;
    // exec turns the shell itself into sleep, so ending the compiler process ends the sleep too,
    // with no child left behind. For other names the test fails and the quick compiler runs.
    tools.Add(QStringLiteral("javac"),
              "[ \"$1\" = Slow.java ] && exec sleep 600\n" + kQuickCompiler);
    const QString one = File(QStringLiteral("One.java"));
    const QString slow = File(QStringLiteral("Slow.java"));
    const QString three = File(QStringLiteral("Three.java"));
    OpenProject({one, slow, three}, QString());
    m_app->Command(ID_BUILD_REBUILDALL);
    // Waits until the second compile is announced; an earlier stop could hit the first file
    // instead.
    QTRY_VERIFY(PaneText().contains(QStringLiteral("Slow.java...")));
    m_app->Command(ID_BUILD_STOP);
    QVERIFY(WaitForBuildEnd());
    // The finished file keeps its report, the stopped one gets the abort line in place of a
    // report, and Three.java is never announced.
    QCOMPARE(PaneText(), kSearching + QStringLiteral("Wait, Compiling file ") + one +
                             QStringLiteral("...\n") + kCompiledClean + kSeparator +
                             QStringLiteral("Wait, Compiling file ") + slow +
                             QStringLiteral("...\nUser Abort...\n"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Three.class"))));
    QCOMPARE(m_beeps->Count(), 1);
}

void TestRebuild::stopWhileFinishing()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kQuickCompiler);
    OpenProject({File(QStringLiteral("One.java")), File(QStringLiteral("Two.java"))}, QString());
    g_pMainFrame->ExecuteCommand(ID_BUILD_REBUILDALL);
    QVERIFY(g_buildState.m_hProcess);
    // The compiler has ended and its end is on its way when the user stops the build.
    g_buildState.m_hProcess->JoinWorker();
    g_pMainFrame->ExecuteCommand(ID_BUILD_STOP);
    QVERIFY(WaitForBuildEnd());
    // The compile that had already ended is reported as usual, without an abort line. The stop
    // still counts for the walk: no separator follows and Two.java is not compiled.
    QVERIFY(PaneText().endsWith(kCompiledClean));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Two.class"))));
    QCOMPARE(m_beeps->Count(), 1);
}

void TestRebuild::listReplacedBetweenFiles()
{
    FakeTools tools;
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    // The script waits until the gate file exists, which holds the first compile open for as long
    // as the test needs. The path is quoted for the shell in case it holds spaces.
    tools.Add(QStringLiteral("javac"), "while [ ! -e '" + QFile::encodeName(gate) +
                                           "' ]; do sleep 0.02; done\n" + kQuickCompiler);
    OpenProject({File(QStringLiteral("One.java")), File(QStringLiteral("Two.java"))}, QString());
    m_app->Command(ID_BUILD_REBUILDALL);
    QVERIFY(g_buildState.m_bBuilding);
    // Another project replaces the list while the first file compiles.
    Project()->m_fileList.RemoveAll();
    // Other.java has no class file, so it would be compiled if the walk went on into the new list.
    // The missing Other.class below shows that it does not.
    Project()->m_fileList.AddTail(File(QStringLiteral("Other.java")));
    File(QStringLiteral("gate"));
    QVERIFY(WaitForBuildEnd());
    // QVERIFY2 prints the whole pane on failure, since endsWith() alone would not show what was
    // there.
    QVERIFY2(
        PaneText().endsWith(kCompiledClean +
                            QStringLiteral("\n\nRebuild All stopped: the project's list of files "
                                           "has changed.\n")),
        qPrintable(PaneText()));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Two.class"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Other.class"))));
    QCOMPARE(m_beeps->Count(), 1);
    QVERIFY(m_app->IsEnabled(ID_BUILD_REBUILDALL));
}

void TestRebuild::laterFileCannotStart()
{
    FakeTools tools;
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    tools.Add(QStringLiteral("javac"), "while [ ! -e '" + QFile::encodeName(gate) +
                                           "' ]; do sleep 0.02; done\n" + kQuickCompiler);
    const QString one = File(QStringLiteral("One.java"));
    OpenProject({one, File(QStringLiteral("Two.java"))}, QString());
    m_app->Command(ID_BUILD_REBUILDALL);
    QVERIFY(g_buildState.m_bBuilding);
    const ScopedEnv noTemp("TMPDIR", QFile::encodeName(m_dir->filePath(QStringLiteral("gone"))));
    File(QStringLiteral("gate"));
    QVERIFY(WaitForBuildEnd());
    QCOMPARE(PaneText(), kSearching + QStringLiteral("Wait, Compiling file ") + one +
                             QStringLiteral("...\n") + kCompiledClean + kSeparator +
                             QStringLiteral("Error creating redirect file in %1.\nNo such file "
                                            "or folder. TMPDIR names it.\nCannot compile.")
                                 .arg(m_dir->filePath(QStringLiteral("gone"))));
    QCOMPARE(m_beeps->Count(), 1);
    QVERIFY(m_app->IsEnabled(ID_BUILD_REBUILDALL));
}

void TestRebuild::closeBetweenFiles()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kQuickCompiler);
    OpenProject({File(QStringLiteral("One.java")), File(QStringLiteral("Two.java"))}, QString());
    g_pMainFrame->ExecuteCommand(ID_BUILD_REBUILDALL);
    QVERIFY(g_buildState.m_hProcess);
    g_buildState.m_hProcess->JoinWorker();
    // The close arrives after the first file's end and before the walk goes on.
    QPointer<CMainFrame> frame = g_pMainFrame;
    // The first file's end is already on its way, so the close queues behind it but ahead of the
    // message that would continue the walk.
    AfxPostMessage(frame, WM_CLOSE, 0, 0);
    // The answer is set up before events run, because the question comes up while the close is
    // being handled inside the wait below.
    m_app->Prompts().AnswerMessage(IDYES);
    QTRY_VERIFY(frame.isNull());
    QVERIFY(!g_buildState.m_bBuilding);
    QCOMPARE(m_app->Prompts().MessageTexts(),
             QStringList{QStringLiteral("Compile is in progress. Select Yes to exit.")});
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("One.class"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Two.class"))));
}

void TestRebuild::resumptionAfterTheEndDoesNothing()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kQuickCompiler);
    OpenProject({File(QStringLiteral("One.java"))}, QString());
    // The position and the list generation are both valid and One.java is out of date, so
    // m_bBuilding being false is all that can hold the walk back.
    g_buildState.m_posNextFile = Project()->m_fileList.GetHeadPosition();
    g_buildState.m_nFileListGeneration = Project()->m_fileList.GetGeneration();
    AfxPostMessage(g_pMainFrame, WM_BUILD_NEXT, 0, 0);
    ProcessEvents();
    QVERIFY(!g_buildState.m_bBuilding);
    QCOMPARE(PaneText(), QString());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("One.class"))));
    // Drops the saved position before cleanup() empties the list it points into.
    g_buildState.Reset();
}

void TestRebuild::stopBetweenFiles()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kQuickCompiler);
    OpenProject({File(QStringLiteral("One.java"))}, QString());
    // Between two files: a compile has been reported, the next is asked for, and no
    // compiler runs for the stop to end.
    g_buildState.m_bBuilding = true;
    g_buildState.m_posNextFile = Project()->m_fileList.GetHeadPosition();
    g_buildState.m_nFileListGeneration = Project()->m_fileList.GetGeneration();
    // The message to go on is queued before the stop, so it is handled after the user has stopped
    // the build and must not start One.java.
    AfxPostMessage(g_pMainFrame, WM_BUILD_NEXT, 0, 0);
    g_pMainFrame->ExecuteCommand(ID_BUILD_STOP);
    ProcessEvents();
    QVERIFY(!g_buildState.m_bBuilding);
    // The searching line is absent because the test set the building state by hand instead of
    // giving the rebuild command.
    QCOMPARE(PaneText(), QStringLiteral("\nUser Abort...\n"));
    QCOMPARE(m_beeps->Count(), 1);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("One.class"))));
    g_buildState.Reset();
}

void TestRebuild::refusedSaveEndsAtOnce()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kQuickCompiler);
    OpenProject({File(QStringLiteral("One.java"))}, QStringLiteral("One.java"));
    m_app->Command(ID_FILE_NEW);
    auto* pEditor = dynamic_cast<CDravoltView*>(g_pMainFrame->MDIGetActive()->GetActiveView());
    QVERIFY(pEditor);
    pEditor->insert(QStringLiteral("class New {}\n"));
    // The new document has to count as modified, or the rebuild would have nothing to save and
    // would go on to compile One.java.
    QVERIFY(pEditor->GetDocument()->IsModified());
    // A new document has no file name yet, so saving it asks for one, and this cancels that
    // question.
    m_app->Prompts().CancelFile();
    m_app->Command(ID_BUILD_REBUILDALL);
    QVERIFY(!g_buildState.m_bBuilding);
    // The searching line comes before the saving. A cancelled save then ends the build with no
    // further text, no abort line and no beep.
    QCOMPARE(PaneText(), kSearching);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("One.class"))));
    QCOMPARE(m_beeps->Count(), 0);
    // The unsaved editor is left as it is; the close asks about it.
    m_app->Prompts().AnswerMessage(IDNO);
}

QTEST_MAIN(TestRebuild)
#include "tst_rebuild.moc"
