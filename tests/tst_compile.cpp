// Compiling one file: the real compiler where a user has it, stand-in compilers for a
// compile that hangs, one that is missing, and what reaches the compiler.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CCompilerProcess.h"
#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/PostedMessage.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <cerrno>
#include <csignal>

namespace
{
const QByteArray kHello = "public class Hello {\n"
                          "    public static void main(String[] args) {\n"
                          "        System.out.println(\"Hello\");\n"
                          "    }\n"
                          "}\n";
const QByteArray kHelloWithError = "public class Hello {\n"
                                   "    public static void main(String[] args) {\n"
                                   "        int n = undefinedName;\n"
                                   "    }\n"
                                   "}\n";
const QString kErrorsHead =
    QStringLiteral("\n--------------------------- Errors ---------------------------\n");
// Starts with two line ends because the compiler's output already ends with one, so two blank
// lines stand before the rule of 77 dashes.
const QString kErrorsEnd = QStringLiteral("\n\n") + QString(77, QLatin1Char('-')) +
                           QStringLiteral("\nDouble click on the line with file name\n"
                                          "and error number to locate the error.");

// A compiler that starts a child, writes where to find it, and waits for ever.
const QByteArray kHangingCompiler = "sleep 600 &\necho $! > \"$0.child\"\nwait\n";

// Keeps the output pane's text as it is when a WM_CLOSE arrives.
class CloseWatcher : public QObject
{
public:
    // Overwritten by each WM_CLOSE, so it ends up holding the pane as it was at the last one.
    QString paneAtClose;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CMessageEvent::EventType() &&
            CMessageEvent::Received(event)->m_message == WM_CLOSE)
            paneAtClose = PaneText();
        // The event is only observed. The base class returns false, so it still reaches the
        // watched window.
        return QObject::eventFilter(watched, event);
    }
};

// Gives the first line that begins with the text, counted from 0 as Scintilla counts, or -1 when
// there is none.
int PaneLineOf(const QString& start)
{
    const QStringList lines = PaneText().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(start))
            return i;
    }
    return -1;
}
} // namespace

class TestCompile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cleanCompile();
    void compileWithErrorsAndNavigate();
    void compileRule_data();
    void compileRule();
    void modifiedSourceIsSavedFirst();
    void outputAndErrorsGoToPrivateFile();
    void oneArgumentPerName_data();
    void oneArgumentPerName();
    void stopHangingCompiler();
    void missingCompiler();
    void noRedirectFile_data();
    void noRedirectFile();
    void closeDuringCompile_data();
    void closeDuringCompile();
    void closeAfterCompilerEndedByItself();
    void windowGoneDuringCompile();

private:
    QString Source(const QString& name, const QByteArray& text);
    void Compile();
    void OpenProjectWithMainFiles(const QString& mainClass);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnv> m_tmp;
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<BeepCounter> m_beeps;
    // Kept apart from the src folder, so a listing of it shows temporary files and not sources or
    // class files.
    QString m_strTmp;
};

void TestCompile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_strTmp = m_dir->filePath(QStringLiteral("tmp-dir"));
    QVERIFY(QDir().mkpath(m_strTmp));
    // Must come before the application starts and compiles, so that its temporary files land in
    // m_strTmp, where the tests look for leftovers.
    m_tmp = std::make_unique<ScopedEnv>("TMPDIR", QFile::encodeName(m_strTmp));
    m_app = std::make_unique<AppFixture>();
    m_beeps = std::make_unique<BeepCounter>();
    QVERIFY(m_app->Start());
}

void TestCompile::cleanup()
{
    // Also runs after a failed check, and after the "No" row of closeDuringCompile, which leaves
    // its compiler running on purpose. The frame is tested because some tests end with it
    // destroyed.
    if (g_buildState.m_bBuilding && g_pMainFrame) {
        g_pMainFrame->ExecuteCommand(ID_BUILD_STOP);
        WaitForBuildEnd();
    }
    QVERIFY(m_app->Close());
    // The application goes first, while the TMPDIR setting and the folder behind it still exist.
    // The folder goes last, since the others rely on it.
    m_app.reset();
    m_beeps.reset();
    m_tmp.reset();
    m_dir.reset();
}

QString TestCompile::Source(const QString& name, const QByteArray& text)
{
    return WriteFile(m_dir->filePath(QStringLiteral("src/") + name), text);
}

void TestCompile::Compile()
{
    m_app->Command(ID_BUILD_COMPILE);
}

// Fills in the project's fields directly, without the dialogs. The file list gets full paths, but
// the main class and page are bare names: ".../src/Hello.java" gives "Hello.java".
void TestCompile::OpenProjectWithMainFiles(const QString& mainClass)
{
    CProject* pProject = g_pApp->m_pProject;
    pProject->m_bOpen = TRUE;
    pProject->m_fileList.AddTail(mainClass);
    pProject->m_fileList.AddTail(Source(QStringLiteral("index.html"), "<html></html>\n"));
    pProject->m_strMainClass = SplitPath(mainClass).NameWithExt();
    pProject->m_strMainHTML = QStringLiteral("index.html");
}

void TestCompile::cleanCompile()
{
    const QString path = Source(QStringLiteral("Hello.java"), kHello);
    QVERIFY(m_app->OpenEditor(path));
    Compile();
    // The command returns while the compile is still going, so results may be checked only after
    // WaitForBuildEnd.
    QVERIFY(g_buildState.m_bBuilding);
    QVERIFY(WaitForBuildEnd());
    QCOMPARE(PaneText(), QStringLiteral("Wait, Compiling file ") + path +
                             QStringLiteral("...\nFile Compiled...\nNo Errors..."));
    // The messages alone would not prove that a compiler ran; the class file beside the source
    // does.
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("src/Hello.class"))));
    QCOMPARE(TempFiles(m_strTmp), QStringList());
    QCOMPARE(m_beeps->Count(), 1);
    QVERIFY(m_app->Prompts().asked.empty());
    QVERIFY(m_app->IsEnabled(ID_BUILD_COMPILE));
    QVERIFY(!m_app->IsEnabled(ID_BUILD_STOP));
}

void TestCompile::compileWithErrorsAndNavigate()
{
    const QString path = Source(QStringLiteral("Hello.java"), kHelloWithError);
    CDravoltView* pEditor = m_app->OpenEditor(path);
    QVERIFY(pEditor);
    Compile();
    QVERIFY(WaitForBuildEnd());
    const QString text = PaneText();
    // The first line has the full path but javac's message only "Hello.java", because the compiler
    // is started in the source's folder with the bare name.
    const QString head = QStringLiteral("Wait, Compiling file ") + path +
                         QStringLiteral("...\nFile Compiled...\n") + kErrorsHead +
                         QStringLiteral("Hello.java:3: error: cannot find symbol\n");
    // Only the start and the end are compared. The lines between are javac's own wording.
    QVERIFY2(text.startsWith(head), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("1 error\n") + kErrorsEnd), qPrintable(text));
    QCOMPARE(m_beeps->Count(), 1);

    // A double click on the message selects line 3 in the open editor.
    const int nMessage = PaneLineOf(QStringLiteral("Hello.java:3:"));
    QVERIFY(nMessage > 0);
    // Puts the caret at the start of the text, so the position checked below can only come from
    // the double click.
    pEditor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    g_pMainFrame->GetOutputWnd()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 1L);
    DoubleClickLine(nMessage);
    // The caret goes where javac's caret line points: the start of undefinedName.
    int nLine = -1;
    int nIndex = -1;
    pEditor->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, 2);
    // Counted from 0: eight spaces and the eight characters of "int n = " come before the name, so
    // it starts at 16.
    QCOMPARE(nIndex, 16);
    QVERIFY(!pEditor->hasSelectedText());
    // Saves a picture of the window when the variable names a file; unset or empty, it is skipped.
    if (const QByteArray shot = qgetenv("VESK_SCREENSHOT"); !shot.isEmpty())
        g_pMainFrame->grab().save(QFile::decodeName(shot));

    // Closed, the project's file of that name is opened at the line.
    dynamic_cast<CMDIChildWnd*>(pEditor->GetParentFrame())->DestroyWindow();
    ProcessEvents();
    QVERIFY(g_pMainFrame->Editors().empty());
    g_pApp->m_pProject->m_bOpen = TRUE;
    // The message holds only a bare file name, so with the editor closed the full path has to come
    // from this list.
    g_pApp->m_pProject->m_fileList.AddTail(path);
    DoubleClickLine(nMessage);
    QCOMPARE(g_pMainFrame->Editors().size(), size_t(1));
    CDravoltView* pOpened = g_pMainFrame->Editors().front();
    QCOMPARE(pOpened->GetDocument()->GetPathName(), path);
    pOpened->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, 2);
    QCOMPARE(nIndex, 16);
    // Focus may arrive only after further events, so this is polled.
    QTRY_COMPARE(QApplication::focusWidget(), pOpened);
}

void TestCompile::compileRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bEnabled");
    // The text is the same in each row, so the name alone decides. Case does not matter, and only
    // the last extension counts: "Hello.java.bak" is a .bak file.
    QTest::newRow("java") << "Hello.java" << true;
    QTest::newRow("upper case extension") << "Hello.JAVA" << true;
    QTest::newRow("backup") << "Hello.java.bak" << false;
    QTest::newRow("short extension") << "Hello.jav" << false;
    QTest::newRow("page") << "index.html" << false;
}

void TestCompile::compileRule()
{
    QFETCH(QString, name);
    QFETCH(bool, bEnabled);
    QVERIFY(m_app->OpenEditor(Source(name, kHello)));
    QCOMPARE(m_app->IsEnabled(ID_BUILD_COMPILE), bEnabled);
    // A document that was never saved has no name to compile.
    m_app->Command(ID_FILE_NEW);
    QVERIFY(!m_app->IsEnabled(ID_BUILD_COMPILE));
}

void TestCompile::modifiedSourceIsSavedFirst()
{
    FakeTools tools;
    // Prints the file it is given, so the pane shows what was on disk when the compiler ran.
    tools.Add(QStringLiteral("javac"), "cat \"$1\"\n");
    const QString path = Source(QStringLiteral("Hello.java"), kHello);
    CDravoltView* pEditor = m_app->OpenEditor(path);
    QVERIFY(pEditor);
    pEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    pEditor->insert(QStringLiteral("// changed\n"));
    QVERIFY(pEditor->GetDocument()->IsModified());
    Compile();
    QVERIFY(WaitForBuildEnd());
    QVERIFY(!pEditor->GetDocument()->IsModified());
    QVERIFY(m_app->Prompts().asked.empty());
    // The compiler read the saved text.
    QVERIFY2(PaneText().contains(QStringLiteral("}\n// changed\n")), qPrintable(PaneText()));
}

void TestCompile::outputAndErrorsGoToPrivateFile()
{
    FakeTools tools;
    // The script reports on its own descriptors: the access mode of the file behind standard
    // output, and the name behind standard error. Both echo lines must survive in order, which
    // they would not if the two streams overwrote each other in the file.
    tools.Add(QStringLiteral("javac"), "echo to-stdout\n"
                                       "echo to-stderr >&2\n"
                                       "stat -L -c 'mode %a' /proc/self/fd/1\n"
                                       "readlink /proc/self/fd/2\n");
    QVERIFY(m_app->OpenEditor(Source(QStringLiteral("Hello.java"), kHello)));
    Compile();
    QVERIFY(WaitForBuildEnd());
    const QStringList lines = PaneText().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 8, qPrintable(PaneText()));
    QCOMPARE(lines.mid(4, 3), (QStringList{QStringLiteral("to-stdout"), QStringLiteral("to-stderr"),
                                           QStringLiteral("mode 600")}));
    // The file had its name in the temporary folder, and lost it before the compiler
    // ran: a Vesk that is killed leaves nothing behind.
    const QString redirect = lines[7];
    // Linux adds " (deleted)" to the link of an open file that no longer has a name.
    QVERIFY2(redirect.startsWith(m_strTmp + QStringLiteral("/tmp")) &&
                 redirect.endsWith(u".tmp (deleted)"),
             qPrintable(redirect));
    QCOMPARE(TempFiles(m_strTmp), QStringList());
}

void TestCompile::oneArgumentPerName_data()
{
    // Names that a shell would split, run or misread if they were pasted into a command line.
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "My Hello.java";
    QTest::newRow("command substitution") << "$(touch x).java";
    QTest::newRow("separator and quote") << "a;b'c.java";
}

void TestCompile::oneArgumentPerName()
{
    QFETCH(QString, name);
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), "echo \"count=$#\"\necho \"arg=$1\"\necho \"dir=$(pwd)\"\n");
    const QString path = Source(name, kHello);
    QVERIFY(m_app->OpenEditor(path));
    Compile();
    QVERIFY(WaitForBuildEnd());
    const QString text = PaneText();
    // Matched as one run of three lines: a single argument, the name unchanged, and the source's
    // folder as the current one.
    QVERIFY2(text.contains(QStringLiteral("count=1\narg=") + name + QStringLiteral("\ndir=") +
                           m_dir->filePath(QStringLiteral("src")) + QLatin1Char('\n')),
             qPrintable(text));
    // Had a shell expanded the name, "touch x" would have left this file in the current folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("src/x"))));
}

void TestCompile::stopHangingCompiler()
{
    FakeTools tools;
    const QString compiler = tools.Add(QStringLiteral("javac"), kHangingCompiler);
    const QString path = Source(QStringLiteral("Hello.java"), kHello);
    QVERIFY(m_app->OpenEditor(path));
    OpenProjectWithMainFiles(path);
    const UINT kBuildCommands[] = {ID_BUILD_COMPILE,      ID_BUILD_REBUILDALL, ID_BUILD_RUN,
                                   ID_BUILD_APPLETVIEWER, ID_PROJECT_NEW,      ID_PROJECT_OPEN,
                                   ID_PROJECT_CLOSE};
    for (UINT nID : kBuildCommands)
        QVERIFY2(m_app->IsEnabled(nID), qPrintable(QString::number(nID, 16)));
    QVERIFY(!m_app->IsEnabled(ID_BUILD_STOP));

    Compile();
    // The shell makes the file before it writes the number into it.
    const QString childFile = compiler + QStringLiteral(".child");
    QTRY_VERIFY(ReadFile(childFile).endsWith('\n'));
    const qint64 childPid = ReadFile(childFile).trimmed().toLongLong();
    QVERIFY(childPid > 0);
    const ProcessWatch child(childPid);
    QVERIFY(!child.Gone());
    QVERIFY(g_buildState.m_hProcess);
    const ProcessWatch compilerProcess(g_buildState.m_hProcess->ProcessId());
    for (UINT nID : kBuildCommands)
        QVERIFY2(!m_app->IsEnabled(nID), qPrintable(QString::number(nID, 16)));
    QVERIFY(m_app->IsEnabled(ID_BUILD_STOP));

    // Ctrl+Break, as the user presses it.
    QTest::keyClick(g_pMainFrame, Qt::Key_Pause, Qt::ControlModifier);
    QVERIFY(WaitForBuildEnd(10000));
    QCOMPARE(PaneText(), QStringLiteral("Wait, Compiling file ") + path +
                             QStringLiteral("...\nUser Abort...\n"));
    QVERIFY(!g_buildState.m_hProcess);
    QTRY_VERIFY(compilerProcess.Gone());
    QTRY_VERIFY(child.Gone());
    QCOMPARE(TempFiles(m_strTmp), QStringList());
    QCOMPARE(m_beeps->Count(), 1);
    for (UINT nID : kBuildCommands)
        QVERIFY2(m_app->IsEnabled(nID), qPrintable(QString::number(nID, 16)));
    QVERIFY(!m_app->IsEnabled(ID_BUILD_STOP));
}

void TestCompile::missingCompiler()
{
    FakeTools onlyTools(true);
    QVERIFY(m_app->OpenEditor(Source(QStringLiteral("Hello.java"), kHello)));
    g_pMainFrame->AppendOutput(QStringLiteral("earlier output\n"));
    Compile();
    // No wait is needed, since the failure is known by the time the command returns.
    QVERIFY(!g_buildState.m_bBuilding);
    // String 104 whole, then the package to install on a line of its own.
    QCOMPARE(PaneText(),
             AfxLoadString(IDS_JDK_ERROR) +
                 QStringLiteral("\nInstall a JDK with: sudo apt-get install openjdk-17-jdk"));
    QVERIFY(g_pMainFrame->m_bOutputVisible);
    QCOMPARE(TempFiles(m_strTmp), QStringList());
    QCOMPARE(m_beeps->Count(), 0);
    QVERIFY(m_app->IsEnabled(ID_BUILD_COMPILE));
}

void TestCompile::noRedirectFile_data()
{
    // What TMPDIR names, and why no file can be made there.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "gone"
                             << "No such file or folder. TMPDIR names it.";
    QTest::newRow("a file") << "file"
                            << "Not a directory.";
}

void TestCompile::noRedirectFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString folder = m_dir->filePath(name);
    if (name == QLatin1String("file"))
        WriteFile(folder, "");
    const ScopedEnv noTemp("TMPDIR", QFile::encodeName(folder));
    QVERIFY(m_app->OpenEditor(Source(QStringLiteral("Hello.java"), kHello)));
    g_pMainFrame->AppendOutput(QStringLiteral("earlier output\n"));
    Compile();
    QVERIFY(!g_buildState.m_bBuilding);
    QCOMPARE(PaneText(), QStringLiteral("earlier output\nError creating redirect file in %1.\n%2\n"
                                        "Cannot compile.")
                             .arg(folder, reason));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("src/Hello.class"))));
}

void TestCompile::closeDuringCompile_data()
{
    QTest::addColumn<int>("nAnswer");
    QTest::newRow("Yes") << int(IDYES);
    QTest::newRow("No") << int(IDNO);
}

void TestCompile::closeDuringCompile()
{
    QFETCH(int, nAnswer);
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kHangingCompiler);
    QVERIFY(m_app->OpenEditor(Source(QStringLiteral("Hello.java"), kHello)));
    Compile();
    QVERIFY(g_buildState.m_hProcess);
    const ProcessWatch compiler(g_buildState.m_hProcess->ProcessId());

    QPointer<CMainFrame> frame = g_pMainFrame;
    m_app->Prompts().AnswerMessage(nAnswer);
    frame->close();
    ProcessEvents();
    QCOMPARE(m_app->Prompts().MessageTexts(),
             QStringList{QStringLiteral("Compile is in progress. Select Yes to exit.")});
    if (nAnswer == IDYES) {
        QTRY_VERIFY(frame.isNull());
        QVERIFY(!g_buildState.m_bBuilding);
        QTRY_VERIFY(compiler.Gone());
        QCOMPARE(m_app->Prompts().asked.size(), size_t(1));
    } else {
        QTest::qWait(200);
        QVERIFY(!frame.isNull());
        QVERIFY(g_buildState.m_bBuilding);
        QVERIFY(!compiler.Gone());
    }
}

void TestCompile::closeAfterCompilerEndedByItself()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), "exit 0\n");
    QVERIFY(m_app->OpenEditor(Source(QStringLiteral("Hello.java"), kHello)));
    g_pMainFrame->ExecuteCommand(ID_BUILD_COMPILE);
    // The test does not run the event loop between the command and close(), so the worker's report
    // is still waiting and the build counts as in progress when the close begins.
    QVERIFY(g_buildState.m_hProcess);
    // The compiler ends and its worker reports before the user confirms the close.
    g_buildState.m_hProcess->JoinWorker();
    QPointer<CMainFrame> frame = g_pMainFrame;
    // The pane goes away with the frame, so its text has to be caught while the close is on its
    // way.
    CloseWatcher watcher;
    frame->installEventFilter(&watcher);
    m_app->Prompts().AnswerMessage(IDYES);
    frame->close();
    QTRY_VERIFY(frame.isNull());
    // The close that went on came after the compile's completion.
    QVERIFY2(watcher.paneAtClose.endsWith(QStringLiteral("...\nFile Compiled...\nNo Errors...")),
             qPrintable(watcher.paneAtClose));
    QVERIFY(!g_buildState.m_bBuilding);
}

void TestCompile::windowGoneDuringCompile()
{
    FakeTools tools;
    tools.Add(QStringLiteral("javac"), kHangingCompiler);
    QVERIFY(m_app->OpenEditor(Source(QStringLiteral("Hello.java"), kHello)));
    Compile();
    QVERIFY(g_buildState.m_hProcess);
    const ProcessWatch compiler(g_buildState.m_hProcess->ProcessId());
    // The window goes without being closed (as when the program is ended).
    g_pMainFrame->hide();
    delete g_pMainFrame;
    QVERIFY(compiler.Gone());
    QVERIFY(!g_buildState.m_bBuilding);
    QCOMPARE(TempFiles(m_strTmp), QStringList());
}

// Supplies main with a QApplication. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCompile)
#include "tst_compile.moc"
