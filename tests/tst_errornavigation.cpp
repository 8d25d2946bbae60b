// Error navigation that finds the place: the compiler messages and javac's caret line,
// where the file a message names is looked up, the column, Next and Previous Error at
// the ends of the list, and the marks in the editor's margin.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/COutputWnd.h"
#include "build/ErrorLine.h"
#include "build/MessageFile.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include <set>

namespace
{
const QByteArray kUtil = "public class Util {\n"
                         "    static int f() {\n"
                         "        return missing;\n"
                         "    }\n"
                         "}\n";
// A warning and two errors; the source lines are indented with tabs.
const QByteArray kThree = "public class Three {\n"
                          "\tvoid f() {\n"
                          "\t\tInteger i = new Integer(5);\n"
                          "\t\tint x = y;\n"
                          "\t\tString s = z;\n"
                          "\t}\n"
                          "}\n";

// Asked from the main frame on each call: the tests start and close their own application, so a
// stored pointer would go stale.
COutputWnd* Pane()
{
    return g_pMainFrame->GetOutputWnd();
}

// Gives the zero-based number of the first pane line that begins with the text, or -1 when there
// is none. The number can be handed to Scintilla as it is, and callers check it before relying on
// an order of messages.
int PaneLineOf(const QString& start)
{
    const QStringList lines = PaneText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(start))
            return i;
    }
    return -1;
}

// Finds the editor by keyboard focus, so it tells where a jump has landed. The result is null
// while the focus is elsewhere, for example in the output pane.
CDravoltView* ActiveEditor()
{
    for (CDravoltView* pView : g_pMainFrame->Editors()) {
        if (pView->hasFocus() || QApplication::focusWidget() == pView)
            return pView;
    }
    return nullptr;
}

// Reads the first label found in the status bar, which must therefore be the one that shows
// messages; adding another label ahead of it would change what the tests see.
QString StatusText()
{
    return g_pMainFrame->statusBar()->findChildren<QLabel*>().value(0)->text();
}

// javac's toolchain that counts the lines it is asked to read.
class CountingToolchain : public CJavaToolchain
{
public:
    mutable QStringList reads;
    std::optional<MessageRecord> ReadMessage(QStringView line) const override
    {
        reads << line.toString();
        return CJavaToolchain::ReadMessage(line);
    }
};

QPair<int, int> Caret(CDravoltView* pView)
{
    int nLine = -1;
    int nIndex = -1;
    pView->getCursorPosition(&nLine, &nIndex);
    return {nLine, nIndex};
}
} // namespace

class TestErrorNavigation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void compilerMessage_data();
    void compilerMessage();
    void caretColumn_data();
    void caretColumn();
    void messageFile_data();
    void messageFile();

    void twoFilesOfOneName();
    void nextAndPreviousAtTheEnds();
    void marksUntilTheNextCompile();
    void messagesReadOnce();

private:
    void CompileAndWait(CDravoltView* pEditor);

    // The directory is declared before the application, so that even without cleanup() the
    // application would be destroyed first, while its files still exist.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppFixture> m_app;
};

void TestErrorNavigation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestErrorNavigation::cleanup()
{
    // The table-driven tests never create the application, so there is nothing to shut down after
    // them.
    if (m_app) {
        // A test that failed halfway may leave a build running. It is stopped and waited for
        // before the application is closed under it.
        if (g_buildState.m_bBuilding && g_pMainFrame) {
            g_pMainFrame->ExecuteCommand(ID_BUILD_STOP);
            WaitForBuildEnd();
        }
        // twoFilesOfOneName() fills the project by hand, so its state is taken back by hand before
        // closing.
        g_pApp->m_pProject->m_bOpen = FALSE;
        g_pApp->m_pProject->m_fileList.RemoveAll();
        QVERIFY(m_app->Close());
        m_app.reset();
    }
    // Removed last, when the application no longer works with files in it.
    m_dir.reset();
}

// Compiles the given editor's file and returns when the build has ended. A failing QVERIFY in here
// leaves only this helper, not the calling test, which then goes on to its own checks.
void TestErrorNavigation::CompileAndWait(CDravoltView* pEditor)
{
    QVERIFY(pEditor);
    CMDIChildWnd* pFrame = dynamic_cast<CMDIChildWnd*>(pEditor->GetParentFrame());
    QVERIFY(pFrame);
    // The compile command names no file, so the wanted editor is made the active one first.
    // Processing events lets the activation and the focus change take effect before the command is
    // sent.
    pFrame->ActivateFrame();
    pEditor->setFocus();
    ProcessEvents();
    m_app->Command(ID_BUILD_COMPILE);
    QVERIFY(WaitForBuildEnd());
}

// These rows are stricter than those for ParseErrorLine: the file must be a .java source, the line
// a whole number above 0, and a kind such as "error" must follow. The directory is kept here,
// because the lookup of the file needs it.
void TestErrorNavigation::compilerMessage_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("bMessage");
    QTest::addColumn<QString>("filePart");
    QTest::addColumn<int>("nLine");
    QTest::addColumn<bool>("bWarning");
    QTest::newRow("error") << "Hello.java:3: error: cannot find symbol" << true << "Hello.java" << 3
                           << false;
    QTest::newRow("warning") << "a/B.java:12: warning: [removal] x" << true << "a/B.java" << 12
                             << true;
    QTest::newRow("from the source path") << "./com/acme/util/Text.java:4: error: x" << true
                                          << "./com/acme/util/Text.java" << 4 << false;
    QTest::newRow("absolute") << "/w/src/A.java:7: error: x" << true << "/w/src/A.java" << 7
                              << false;
    // The kind may be a word of another language. Such a message is accepted and counts as an
    // error, not as a warning.
    QTest::newRow("another language") << "A.java:2: Fehler: x" << true << "A.java" << 2 << false;
    QTest::newRow("summary") << "1 error" << false << "" << 0 << false;
    QTest::newRow("note") << "Note: A.java uses unchecked or unsafe operations." << false << "" << 0
                          << false;
    // A quoted source line can contain a complete message. It is refused because the line itself
    // begins with other text, not with a file name.
    QTest::newRow("source line with colons")
        << "        case 1: s = \"B.java:3: error: x\";" << false << "" << 0 << false;
    QTest::newRow("not a source") << "Makefile:3: error: x" << false << "" << 0 << false;
    QTest::newRow("line 0") << "A.java:0: error: x" << false << "" << 0 << false;
    QTest::newRow("line not a number") << "A.java:3x: error: x" << false << "" << 0 << false;
    QTest::newRow("no kind") << "A.java:3: cannot find symbol" << false << "" << 0 << false;
    QTest::newRow("progress line")
        << "Wait, Compiling file /w/A.java..." << false << "" << 0 << false;
}

void TestErrorNavigation::compilerMessage()
{
    QFETCH(QString, line);
    QFETCH(bool, bMessage);
    QFETCH(QString, filePart);
    QFETCH(int, nLine);
    QFETCH(bool, bWarning);
    const std::optional<CompilerMessage> message = ParseCompilerMessage(line);
    QCOMPARE(message.has_value(), bMessage);
    // For a refused line there is nothing to compare; the remaining columns of its row are
    // fillers.
    if (!message)
        return;
    QCOMPARE(message->place.filePart, filePart);
    QCOMPARE(message->place.nLine, nLine);
    QCOMPARE(message->bWarning, bWarning);
}

void TestErrorNavigation::caretColumn_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("caret");
    QTest::addColumn<int>("nColumn"); // -1 for none
    QTest::newRow("spaces") << "        int n = x;"
                            << "                ^" << 16;
    // A tab counts as one character, not as its width on screen: two tabs and eight blanks put the
    // caret at 10, which is the index of y in the source line.
    QTest::newRow("tabs kept") << "\t\tint x = y;"
                               << "\t\t        ^" << 10;
    QTest::newRow("first column") << "x;"
                                  << "^" << 0;
    QTest::newRow("trailing blanks") << "abc"
                                     << "  ^  " << 2;
    // The caret is at 5 but the source has two characters, so the two lines do not belong together
    // and no column is given.
    QTest::newRow("beyond the line") << "ab"
                                     << "     ^" << -1;
    QTest::newRow("two carets") << "a ^ b"
                                << "^ ^" << -1;
    QTest::newRow("text") << "int x"
                          << "  symbol:   variable y" << -1;
    QTest::newRow("empty") << "int x"
                           << "" << -1;
}

void TestErrorNavigation::caretColumn()
{
    QFETCH(QString, source);
    QFETCH(QString, caret);
    QFETCH(int, nColumn);
    // An absent column becomes -1, which cannot be confused with a real one, as columns start at
    // 0.
    QCOMPARE(CaretColumn(source, caret).value_or(-1), nColumn);
}

void TestErrorNavigation::messageFile_data()
{
    // The files on disk are /w/a/Util.java, /w/b/Util.java, /w/src/com/acme/Text.java and
    // /w/other/Only.java.
    QTest::addColumn<QString>("filePart");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("editors");
    QTest::addColumn<QString>("found");
    const QStringList both{"/w/a/Util.java", "/w/b/Util.java"};
    QTest::newRow("the folder of the compile, first entry")
        << "Util.java"
        << "/w/a/" << both << QStringList() << "/w/a/Util.java";
    // The folder of the compile decides, even against an editor that has the other file of that
    // name open.
    QTest::newRow("the folder of the compile, second entry")
        << "Util.java"
        << "/w/b/" << both << QStringList{"/w/a/Util.java"} << "/w/b/Util.java";
    QTest::newRow("folders from the source root")
        << "./com/acme/Text.java"
        << "/w/src/" << QStringList() << QStringList() << "/w/src/com/acme/Text.java";
    QTest::newRow("absolute, neither open nor in the project")
        << "/w/other/Only.java"
        << "" << both << QStringList() << "/w/other/Only.java";
    // The entry is found although it is not among the files on disk: project entries are compared
    // by the end of their path, here com/acme/Gone.java, without asking whether they exist.
    QTest::newRow("gone from the folder: the project's entry by its folders")
        << "com/acme/Gone.java"
        << "/w/x/" << QStringList{"/w/src/com/acme/Gone.java"} << QStringList()
        << "/w/src/com/acme/Gone.java";
    QTest::newRow("no folder: an open editor by its folders")
        << "acme/Gone.java"
        << "" << QStringList() << QStringList{"/w/src/com/acme/Gone.java"}
        << "/w/src/com/acme/Gone.java";
    QTest::newRow("the project before the editors")
        << "x/Gone.java"
        << "" << QStringList{"/p/x/Gone.java"} << QStringList{"/e/x/Gone.java"} << "/p/x/Gone.java";
    // An empty result means that the place is not settled by folders. A bare name says nothing
    // about which of the two files is meant, so none is picked here.
    QTest::newRow("a bare name without a folder: the rule by name") << "Util.java"
                                                                    << "" << both << both << "";
    // Even a single entry of that name is not taken, since it lies in b/ while the compile ran in
    // a/.
    QTest::newRow("a bare name that is not in the folder")
        << "Gone.java"
        << "/w/a/" << QStringList{"/w/b/Gone.java"} << QStringList() << "";
    QTest::newRow("folders that are no entry's") << "q/Util.java"
                                                 << "" << both << both << "";
    QTest::newRow("upward") << "../b/Util.java"
                            << "" << both << both << "";
}

void TestErrorNavigation::messageFile()
{
    QFETCH(QString, filePart);
    QFETCH(QString, workDir);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, editors);
    QFETCH(QString, found);
    const std::set<QString> files{"/w/a/Util.java", "/w/b/Util.java", "/w/src/com/acme/Text.java",
                                  "/w/other/Only.java"};
    // The lookup asks this function instead of the file system, so the paths in the table need not
    // exist on the machine that runs the test.
    const auto isFile = [&files](const QString& path) { return files.count(path) > 0; };
    QCOMPARE(LocateMessageFile(filePart, workDir, entries, editors, isFile), found);
}

void TestErrorNavigation::twoFilesOfOneName()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
    const QString first = WriteFile(m_dir->filePath(QStringLiteral("a/Util.java")), kUtil);
    const QString second = WriteFile(m_dir->filePath(QStringLiteral("b/Util.java")), kUtil);
    CProject* pProject = g_pApp->m_pProject;
    pProject->m_bOpen = TRUE;
    pProject->m_fileList.AddTail(first);
    pProject->m_fileList.AddTail(second);

    // Compiled in b/ with a/Util.java open: the message leads to b/Util.java.
    CDravoltView* pFirst = m_app->OpenEditor(first);
    CompileAndWait(m_app->OpenEditor(second));
    // The window of b/Util.java is closed, leaving a/Util.java as the open file of that name. The
    // double click must then open the right file again and not settle for the one at hand.
    if (CDravoltView* pSecond = m_app->OpenEditor(second))
        dynamic_cast<CMDIChildWnd*>(pSecond->GetParentFrame())->DestroyWindow();
    ProcessEvents();
    const int nMessage = PaneLineOf(QStringLiteral("Util.java:3: error:"));
    QVERIFY2(nMessage > 0, qPrintable(PaneText()));
    DoubleClickLine(nMessage);
    CDravoltView* pOpened = ActiveEditor();
    QVERIFY(pOpened && pOpened != pFirst);
    QCOMPARE(pOpened->GetDocument()->GetPathName(), second);
    QCOMPARE(Caret(pOpened), qMakePair(2, 15));
    QCOMPARE(Pane()->CurrentMessageLine(), long(nMessage));

    // A line that no compile printed goes by the name alone, where an open editor comes
    // before the project's first entry.
    dynamic_cast<CMDIChildWnd*>(pFirst->GetParentFrame())->DestroyWindow();
    ProcessEvents();
    // The leading line break makes the text start a pane line of its own; PaneLineOf() looks at
    // the beginnings of lines and would miss it otherwise.
    g_pMainFrame->AppendOutput(QStringLiteral("\nUtil.java:2: error: not from a compile\n"));
    DoubleClickLine(PaneLineOf(QStringLiteral("Util.java:2: error: not from a compile")));
    // By now b/Util.java is the open one while a/Util.java comes first in the project. Staying in
    // the same editor, with no second one opened, shows that the open editor wins.
    QCOMPARE(ActiveEditor(), pOpened);
    QCOMPARE(g_pMainFrame->Editors().size(), size_t(1));
}

void TestErrorNavigation::nextAndPreviousAtTheEnds()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
    const QString path = WriteFile(m_dir->filePath(QStringLiteral("Three.java")), kThree);
    CDravoltView* pEditor = m_app->OpenEditor(path);
    // Before the first compile there is no message to go to, so the command is disabled.
    QVERIFY(!m_app->IsEnabled(ID_BUILD_NEXTERROR));
    CompileAndWait(pEditor);
    const int nWarning = PaneLineOf(QStringLiteral("Three.java:3: warning:"));
    const int nFirst = PaneLineOf(QStringLiteral("Three.java:4: error:"));
    const int nSecond = PaneLineOf(QStringLiteral("Three.java:5: error:"));
    // The chain checks the order of the messages and also that all three were found, since a
    // missing one would be -1.
    QVERIFY2(nWarning > 0 && nFirst > nWarning && nSecond > nFirst, qPrintable(PaneText()));
    QVERIFY(m_app->IsEnabled(ID_BUILD_NEXTERROR));
    QVERIFY(m_app->IsEnabled(ID_BUILD_PREVERROR));

    struct Step {
        UINT nCommand;
        int nPaneLine;
        QPair<int, int> caret; // line and column in the editor
        bool bAtTheEnd;
    };
    // Walks to the last message, tries to go past it, walks back and tries to go past the first.
    // The columns follow from the source: two tabs and "Integer i = " make 14, two tabs and "int x
    // = " make 10, two tabs and "String s = " make 13.
    const Step steps[] = {
        {ID_BUILD_NEXTERROR, nWarning, {2, 14}, false},
        {ID_BUILD_NEXTERROR, nFirst, {3, 10}, false},
        {ID_BUILD_NEXTERROR, nSecond, {4, 13}, false},
        {ID_BUILD_NEXTERROR, nSecond, {4, 13}, true}, // the last one stays
        {ID_BUILD_PREVERROR, nFirst, {3, 10}, false},
        {ID_BUILD_PREVERROR, nWarning, {2, 14}, false},
        {ID_BUILD_PREVERROR, nWarning, {2, 14}, true}, // the first one stays
    };
    int nStep = 0;
    for (const Step& step : steps) {
        const QString where = QStringLiteral("step %1").arg(nStep++);
        // Cleared before each key, so that an end-of-list notice from the step before cannot be
        // taken for a new one.
        g_pMainFrame->SetStatusText(QString());
        // The keys, as the user presses them: F4 and Shift+F4.
        QTest::keyClick(g_pMainFrame, Qt::Key_F4,
                        step.nCommand == ID_BUILD_PREVERROR ? Qt::ShiftModifier : Qt::NoModifier);
        ProcessEvents();
        QVERIFY2(Pane()->CurrentMessageLine() == step.nPaneLine, qPrintable(where));
        QVERIFY2(Caret(pEditor) == step.caret, qPrintable(where));
        // Compares both ways: the notice must appear at the ends of the list and must not appear
        // on an ordinary step.
        QVERIFY2(StatusText().startsWith(QStringLiteral("No compiler message")) == step.bAtTheEnd,
                 qPrintable(where + QStringLiteral(": ") + StatusText()));
    }
    // The pane shows the current message highlighted, one line only.
    const long nMarked = Pane()->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0UL, 1L << 1);
    QCOMPARE(nMarked, long(nWarning));
    QCOMPARE(Pane()->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, nMarked + 1, 1L << 1), -1L);

    // A new compile starts a new list: Next Error goes to its first message.
    CompileAndWait(pEditor);
    // No message is current after a compile, although the first one was before it. The pane line
    // remembered from the first run still fits, because the unchanged source produces the same
    // output in a freshly filled pane.
    QCOMPARE(Pane()->CurrentMessageLine(), -1L);
    m_app->Command(ID_BUILD_NEXTERROR);
    QCOMPARE(Pane()->CurrentMessageLine(), long(nWarning));
}

void TestErrorNavigation::marksUntilTheNextCompile()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
    const QString path = WriteFile(m_dir->filePath(QStringLiteral("Three.java")), kThree);
    CDravoltView* pEditor = m_app->OpenEditor(path);
    CompileAndWait(pEditor);
    QCOMPARE(pEditor->MessageMarks(false), (QList<int>{3, 4}));
    QCOMPARE(pEditor->MessageMarks(true), (QList<int>{2}));
    // The margin takes up room only while there are marks; at the end of the test its width is 0
    // again.
    QVERIFY(pEditor->marginWidth(1) > 0);

    // The marks follow their lines while the text is edited.
    pEditor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
    pEditor->insert(QStringLiteral("// a new first line\n"));
    QCOMPARE(pEditor->MessageMarks(false), (QList<int>{4, 5}));

    // Compiled clean, the marks go.
    pEditor->selectAll();
    pEditor->replaceSelectedText(QStringLiteral("public class Three {}\n"));
    CompileAndWait(pEditor);
    // Confirms that the edited text was compiled without errors before the marks are looked at;
    // otherwise missing marks could come from a compile that never ran.
    QVERIFY2(PaneText().endsWith(QStringLiteral("No Errors...")), qPrintable(PaneText()));
    QCOMPARE(pEditor->MessageMarks(false), QList<int>());
    QCOMPARE(pEditor->MessageMarks(true), QList<int>());
    QCOMPARE(pEditor->marginWidth(1), 0);
}

void TestErrorNavigation::messagesReadOnce()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->Start());
    const QString path = WriteFile(m_dir->filePath(QStringLiteral("Three.java")), kThree);
    CDravoltView* pEditor = m_app->OpenEditor(path);
    g_pMainFrame->Build();
    CountingToolchain counting;
    Pane()->SetToolchain(&counting);
    CompileAndWait(pEditor);
    const int nFirst = PaneLineOf(QStringLiteral("Three.java:4: error:"));
    const int nSecond = PaneLineOf(QStringLiteral("Three.java:5: error:"));
    QVERIFY2(nFirst > 0 && nSecond > nFirst + 2, qPrintable(PaneText()));
    // Every line of the pane that has text was read once as it arrived, and walking the
    // messages and clicking them reads none again.
    const QStringList paneLines = PaneText().split(u'\n');
    const qsizetype nTextLines =
        std::count_if(paneLines.cbegin(), paneLines.cend(), [](const QString& line) {
            return !line.isEmpty() && line != QStringLiteral("\r");
        });
    QCOMPARE(counting.reads.size(), nTextLines);
    m_app->Command(ID_BUILD_NEXTERROR);
    m_app->Command(ID_BUILD_NEXTERROR);
    QCOMPARE(Caret(pEditor), qMakePair(3, 10));
    m_app->Command(ID_BUILD_PREVERROR);
    DoubleClickLine(nFirst);
    QCOMPARE(Caret(pEditor), qMakePair(3, 10));
    QCOMPARE(counting.reads.size(), nTextLines);

    // The pane's text before the message, and what javac printed under it (the source
    // line, the caret, the symbol), deleted as the user can: the message's line moved up and what
    // told its column is gone, and a double click still lands on its line and column.
    const auto pos = [](long nLine) {
        return Pane()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
    };
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, pos(nFirst + 1), pos(nSecond));
    Pane()->OnEditClear();
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0L, pos(nFirst));
    Pane()->OnEditClear();
    QVERIFY2(PaneText().startsWith(QStringLiteral("Three.java:4: error:")), qPrintable(PaneText()));
    QVERIFY(PaneText().section(u'\n', 1, 1).startsWith(QStringLiteral("Three.java:5: error:")));
    pEditor->setCursorPosition(0, 0);
    DoubleClickLine(0);
    QCOMPARE(Caret(pEditor), qMakePair(3, 10));
    QCOMPARE(Pane()->CurrentMessageLine(), 0L);
    // Next Error goes on from there, to the message after it.
    m_app->Command(ID_BUILD_NEXTERROR);
    QCOMPARE(Pane()->CurrentMessageLine(), 1L);
    QCOMPARE(Caret(pEditor), qMakePair(4, 13));
    QCOMPARE(counting.reads.size(), nTextLines);

    // A line changed in the pane since it was read says what it says now: joined with
    // the next one, it is "Three.java:5: error: ...".
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, pos(0) + 11, pos(1) + 11);
    Pane()->OnEditClear();
    QVERIFY2(PaneText().startsWith(QStringLiteral("Three.java:5: error:")), qPrintable(PaneText()));
    pEditor->setCursorPosition(0, 0);
    DoubleClickLine(0);
    QCOMPARE(counting.reads.size(), nTextLines + 1);
    QCOMPARE(Caret(pEditor), qMakePair(4, 13));
    Pane()->SetToolchain(nullptr);
}

// Unlike the parser test, this one opens windows and therefore needs the application object that
// this main function creates.
QTEST_MAIN(TestErrorNavigation)
#include "tst_errornavigation.moc"
