// The debugger in the program: F9 and a click in the margin set breakpoints that move
// with the text and are there again in the next run; Debug Main Class stops at one,
// marks the line in its editor, shows the frames and the variables; Step Into opens the
// source of the method called; Stop Build ends the program; Run Main Class in the
// Console with a line of input.

#include "BuildTools.h"
#include "TestSupport.h"
#include "build/CJavaToolchain.h"
#include "debug/CBreakpoints.h"
#include "debug/CBreakpointsWnd.h"
#include "debug/CCallStackWnd.h"
#include "debug/CConsoleWnd.h"
#include "debug/CDebugger.h"
#include "debug/CVariablesWnd.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "project/CProjectSettings.h"
#include "resources/Resource.h"
#include "testing/CTestCommands.h"
#include "testing/CTestRun.h"
#include "testing/CTestsWnd.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CPaneArea.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace
{
constexpr int kDeadlineMs = 120000;

const QByteArray kMain = "public class Main {\n"                             // 1
                         "    public static void main(String[] args) {\n"    // 2
                         "        int n = 7;\n"                              // 3
                         "        String s = \"seven\";\n"                   // 4
                         "        int total = Helper.twice(n);\n"            // 5
                         "        System.out.println(\"total=\" + total);\n" // 6
                         "    }\n"                                           // 7
                         "}\n";
const QByteArray kHelper = "public class Helper {\n"         // 1
                           "    static int twice(int x) {\n" // 2
                           "        return x * 2;\n"         // 3
                           "    }\n"                         // 4
                           "}\n";
const QByteArray kEcho = "public class Echo {\n"
                         "    public static void main(String[] args) throws Exception {\n"
                         "        String line = new java.io.BufferedReader(\n"
                         "            new java.io.InputStreamReader(System.in)).readLine();\n"
                         "        System.out.println(\"echo:\" + line);\n"
                         "        System.out.println(\"args=\" + String.join(\"|\", args)\n"
                         "            + \" env=\" + System.getenv(\"ECHO_ENV\"));\n"
                         "        System.err.println(\"done\");\n"
                         "    }\n"
                         "}\n";

bool HasMarker(QsciScintilla* pEditor, int nLine, int nMarker)
{
    return (pEditor->markersAtLine(nLine) & (1 << nMarker)) != 0;
}

CDravoltView* ActiveEditor()
{
    CMDIChildWnd* pChild = g_pMainFrame->MDIGetActive();
    return pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
}

QString ActivePath()
{
    CDravoltView* pView = ActiveEditor();
    return pView && pView->GetDocument() ? pView->GetDocument()->GetPathName() : QString();
}

bool WaitForState(CDebugSession::State state)
{
    return QTest::qWaitFor([state] { return CDebugger::Instance()->Session().GetState() == state; },
                           kDeadlineMs);
}

int CaretLine()
{
    int nLine = -1, nIndex = 0;
    ActiveEditor()->getCursorPosition(&nLine, &nIndex);
    return nLine;
}
} // namespace

class TestDebugUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void breakpointsMoveAndStay();
    void debugMainClass();
    void runInConsole();
    void runTests();
};

void TestDebugUi::initTestCase()
{
    if (CJavaToolchain::ToolPath(JavaTool::Compiler).isEmpty() ||
        CDebugSession::ServiceJar().isEmpty())
        QSKIP("no JDK, or the debugger's service is not built");
}

void TestDebugUi::breakpointsMoveAndStay()
{
    ProjectFixture fixture;
    QVERIFY(fixture.Start());
    const QString main = WriteFile(fixture.Path(QStringLiteral("Main.java")), kMain);
    fixture.OpenProjectFile({main}, QStringLiteral("Main.java"), QString());
    const QString project = fixture.Project()->m_strPath;
    CDravoltView* pView = fixture.app.OpenEditor(main);
    QVERIFY(pView);
    CBreakpoints& breakpoints = CDebugger::Instance()->Breakpoints();

    pView->setCursorPosition(4, 3);
    QVERIFY(fixture.app.IsEnabled(ID_DEBUG_TOGGLE_BREAKPOINT));
    fixture.app.Command(ID_DEBUG_TOGGLE_BREAKPOINT);
    QCOMPARE(breakpoints.Entries().size(), std::size_t(1));
    QVERIFY(HasMarker(pView, 4, CBreakpoints::kBreakpointMarker));
    // The symbol margin is open and shows it.
    QVERIFY(pView->marginWidth(1) > 0);
    QVERIFY(pView->SendScintilla(QsciScintillaBase::SCI_GETMARGINMASKN, 1L) &
            (1 << CBreakpoints::kBreakpointMarker));
    // A click in the margin sets the second, and a second click takes it away again.
    emit pView->marginClicked(1, 2, Qt::NoModifier);
    QVERIFY(HasMarker(pView, 2, CBreakpoints::kBreakpointMarker));
    emit pView->marginClicked(1, 2, Qt::NoModifier);
    QVERIFY(!HasMarker(pView, 2, CBreakpoints::kBreakpointMarker));
    QCOMPARE(breakpoints.Entries().size(), std::size_t(1));

    // Two lines typed above it, then one taken away: it follows its line.
    pView->insertAt(QStringLiteral("// one\r\n// two\r\n"), 0, 0);
    QCOMPARE(breakpoints.Entries()[0].nLine, 6);
    QVERIFY(HasMarker(pView, 6, CBreakpoints::kBreakpointMarker));
    pView->setSelection(0, 0, 1, 0);
    pView->removeSelectedText();
    QCOMPARE(breakpoints.Entries()[0].nLine, 5);
    breakpoints.SetCondition(breakpoints.Entries()[0].nId, QStringLiteral("n > 1"), 0);
    QVERIFY(QFileInfo::exists(CBreakpoints::FileFor(project)));

    // The next run of the program has it, in the margin of the editor opened then.
    fixture.app.Close();
    fixture.app.Exit();
    AppFixture again;
    again.Config().WriteProfile(fixture.app.Config().ReadProfile());
    QVERIFY(again.Start());
    QVERIFY(again.App().m_pProject->m_bOpen);
    CDravoltView* pAgain = again.OpenEditor(main);
    QVERIFY(pAgain);
    again.Frame()->UpdateCmdUI();
    const auto& kept = CDebugger::Instance()->Breakpoints().Entries();
    QCOMPARE(kept.size(), std::size_t(1));
    QCOMPARE(kept[0].path, main);
    QCOMPARE(kept[0].nLine, 5);
    QCOMPARE(kept[0].condition, QStringLiteral("n > 1"));
    QVERIFY(HasMarker(pAgain, 5, CBreakpoints::kBreakpointMarker));
}

void TestDebugUi::debugMainClass()
{
    ProjectFixture fixture;
    QVERIFY(fixture.Start());
    const QString main = WriteFile(fixture.Path(QStringLiteral("Main.java")), kMain);
    const QString helper = WriteFile(fixture.Path(QStringLiteral("Helper.java")), kHelper);
    fixture.OpenProjectFile({main, helper}, QStringLiteral("Main.java"), QString());
    CDravoltView* pView = fixture.app.OpenEditor(main);
    QVERIFY(pView);
    pView->setCursorPosition(4, 0);
    fixture.app.Command(ID_DEBUG_TOGGLE_BREAKPOINT);
    QVERIFY(fixture.app.IsEnabled(ID_DEBUG_GO));
    QVERIFY(!fixture.app.IsEnabled(ID_DEBUG_STEP_OVER));
    fixture.app.Command(ID_DEBUG_GO);
    CDebugger* pDebugger = CDebugger::Instance();
    QVERIFY(WaitForState(CDebugSession::State::Stopped));

    // The line is marked in its editor and the caret is on it.
    QCOMPARE(ActivePath(), main);
    QVERIFY(HasMarker(ActiveEditor(), 4, CBreakpoints::kCurrentLineMarker));
    QCOMPARE(CaretLine(), 4);
    QCOMPARE(pDebugger->CallStack()->FrameList()->topLevelItemCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pDebugger->Variables()->TopLevel(QStringLiteral("n")), kDeadlineMs);
    QCOMPARE(pDebugger->Variables()->TopLevel(QStringLiteral("n"))->text(CVariablesWnd::kValue),
             QStringLiteral("7"));
    QCOMPARE(pDebugger->Variables()->TopLevel(QStringLiteral("s"))->text(CVariablesWnd::kValue),
             QStringLiteral("\"seven\""));
    QVERIFY(fixture.app.IsEnabled(ID_DEBUG_STEP_INTO));
    QVERIFY(fixture.app.IsEnabled(ID_BUILD_STOP));
    // The debugger's panes are panes of the area below the editors, Variables in front.
    const CPaneArea* pArea = g_pMainFrame->PaneArea();
    QCOMPARE(pArea->CurrentPane(), static_cast<QWidget*>(pDebugger->Variables()));
    for (const QWidget* pPane : {static_cast<QWidget*>(pDebugger->Console()),
                                 static_cast<QWidget*>(pDebugger->CallStack()),
                                 static_cast<QWidget*>(pDebugger->BreakpointsView())})
        QVERIFY(pArea->IndexOf(pPane) > 0);
    // docs/debugger.png: VESK_DEBUG_SCREENSHOT names where it goes.
    if (const QByteArray shot = qgetenv("VESK_DEBUG_SCREENSHOT"); !shot.isEmpty()) {
        g_pMainFrame->resize(1100, 760);
        g_pMainFrame->show();
        ProcessEvents();
        g_pMainFrame->grab().save(QFile::decodeName(shot));
    }

    // Step Into opens the source of the method it goes into.
    fixture.app.Command(ID_DEBUG_STEP_INTO);
    QVERIFY(WaitForState(CDebugSession::State::Stopped));
    QCOMPARE(ActivePath(), helper);
    QVERIFY(HasMarker(ActiveEditor(), 2, CBreakpoints::kCurrentLineMarker));
    QVERIFY(!HasMarker(pView, 4, CBreakpoints::kCurrentLineMarker));
    QCOMPARE(pDebugger->CallStack()->FrameList()->topLevelItemCount(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(pDebugger->Variables()->TopLevel(QStringLiteral("x")), kDeadlineMs);
    // The program's other threads (the JVM's own) are listed; choosing one shows its
    // frames, and choosing main again shows main's.
    CCallStackWnd* pStack = pDebugger->CallStack();
    QVERIFY(pStack->ThreadList()->count() > 1);
    QCOMPARE(pStack->ThreadList()->currentText(), QStringLiteral("main (stopped)"));
    const int nOther = pStack->ThreadList()->currentIndex() == 0 ? 1 : 0;
    const int nMain = pStack->ThreadList()->currentIndex();
    emit pStack->ThreadList()->activated(nOther);
    // (a thread of the JVM's may have no frame of Java code at all)
    QTRY_VERIFY_WITH_TIMEOUT(
        pStack->Frames().empty() || pStack->Frames().front().method != u"twice", kDeadlineMs);
    emit pStack->ThreadList()->activated(nMain);
    QTRY_COMPARE_WITH_TIMEOUT(pStack->FrameList()->topLevelItemCount(), 2, kDeadlineMs);
    QCOMPARE(pStack->Frames().front().method, QStringLiteral("twice"));
    // The caller's frame, chosen in the Call Stack: its line and its variables.
    emit pDebugger->CallStack()->FrameList()->itemClicked(
        pDebugger->CallStack()->FrameList()->topLevelItem(1), 0);
    QCOMPARE(ActivePath(), main);
    QCOMPARE(CaretLine(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(pDebugger->Variables()->TopLevel(QStringLiteral("n")), kDeadlineMs);

    // Stop Build ends the program being debugged.
    fixture.app.Command(ID_BUILD_STOP);
    QVERIFY(WaitForState(CDebugSession::State::Ended));
    QTRY_VERIFY_WITH_TIMEOUT(!pDebugger->Console()->IsRunning(), kDeadlineMs);
    QVERIFY(!pDebugger->Console()->Text().contains(QStringLiteral("total=")));
    QVERIFY(!HasMarker(ActiveEditor(), 2, CBreakpoints::kCurrentLineMarker));
    QCOMPARE(pDebugger->Variables()->topLevelItemCount(), 0);

    // Again, to its end: Continue (F5) runs on from the breakpoint.
    fixture.app.Command(ID_DEBUG_GO);
    QVERIFY(WaitForState(CDebugSession::State::Stopped));
    fixture.app.Command(ID_DEBUG_GO);
    QVERIFY(WaitForState(CDebugSession::State::Ended));
    QTRY_VERIFY_WITH_TIMEOUT(pDebugger->Console()->Text().contains(QStringLiteral("total=14\n")),
                             kDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(pDebugger->Console()->Text().contains(QStringLiteral("exit code 0")),
                             kDeadlineMs);
}

void TestDebugUi::runInConsole()
{
    ProjectFixture fixture;
    QVERIFY(fixture.Start());
    const QString echo = WriteFile(fixture.Path(QStringLiteral("Echo.java")), kEcho);
    CConsoleWnd compile;
    ChildSpec spec;
    spec.program = CJavaToolchain::ToolPath(JavaTool::Compiler);
    spec.args = {QStringLiteral("Echo.java")};
    spec.workDir = QFileInfo(echo).absolutePath();
    QVERIFY(compile.Start(spec, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(!compile.IsRunning(), kDeadlineMs);
    // The project's arguments and environment reach the program.
    CProjectSettings settings;
    settings.m_strArguments = QStringLiteral("one 'two words'");
    settings.m_environment = {QStringLiteral("ECHO_ENV=from settings")};
    QVERIFY(settings.Write(fixture.Path(QStringLiteral("Given.vesk"))));
    fixture.OpenProjectFile({echo}, QStringLiteral("Echo.java"), QString());

    QVERIFY(!fixture.app.IsChecked(ID_DEBUG_RUN_IN_CONSOLE));
    fixture.app.Command(ID_DEBUG_RUN_IN_CONSOLE);
    QVERIFY(fixture.app.IsChecked(ID_DEBUG_RUN_IN_CONSOLE));
    fixture.app.Command(ID_BUILD_RUN);
    CConsoleWnd* pConsole = CDebugger::Instance()->Console();
    QVERIFY(pConsole->IsRunning());
    pConsole->InputLine()->setText(QStringLiteral("hello"));
    QTest::keyClick(pConsole->InputLine(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!pConsole->IsRunning(), kDeadlineMs);
    const QString text = pConsole->Text();
    QVERIFY2(text.contains(QStringLiteral("echo:hello\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("args=one|two words env=from settings\n")),
             qPrintable(text));
    QCOMPARE(pConsole->StyleAt(text.indexOf(QStringLiteral("done"))),
             int(CConsoleWnd::kErrorStyle));
    QVERIFY(text.endsWith(QStringLiteral("The program ended with exit code 0.\n")));
    // The setting is kept in the profile.
    QVERIFY(fixture.app.Config().ReadProfile().contains("RunInConsole=1"));
}

void TestDebugUi::runTests()
{
    if (CTestRun::RunnerJar().isEmpty() || CTestRun::JUnitJar().isEmpty())
        QSKIP("no junit5, or the test runner is not built");
    ProjectFixture fixture;
    QVERIFY(fixture.Start());
    const QString test = WriteFile(fixture.Path(QStringLiteral("SumTest.java")),
                                   "import org.junit.jupiter.api.Test;\n"
                                   "import static org.junit.jupiter.api.Assertions.*;\n"
                                   "public class SumTest {\n"
                                   "    @Test void right() {\n"
                                   "        System.out.print(\"sum \\u00e9 \");\n"
                                   "        System.out.println(4);\n"
                                   "        System.err.println(\"to err\");\n"
                                   "        assertEquals(4, 2 + 2);\n"
                                   "    }\n"
                                   "    @Test void wrong() {\n"
                                   "        assertEquals(5, 2 + 2);\n"
                                   "    }\n"
                                   "}\n");
    fixture.OpenProjectFile({test}, QString(), QString());
    QVERIFY(fixture.app.IsEnabled(ID_BUILD_RUN_TESTS));
    fixture.app.Command(ID_BUILD_RUN_TESTS);
    CTestCommands* pTests = CTestCommands::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(pTests->TestRun() && !pTests->TestRun()->IsRunning() &&
                                 pTests->Tests()->Summary() == u"1 passed, 1 failed, 0 skipped",
                             kDeadlineMs);
    // docs/tests-pane.png: VESK_TESTS_SCREENSHOT names where it goes.
    if (const QByteArray shot = qgetenv("VESK_TESTS_SCREENSHOT"); !shot.isEmpty()) {
        g_pMainFrame->resize(1100, 760);
        g_pMainFrame->show();
        pTests->Tests()->Tree()->setCurrentItem(
            pTests->Tests()->Item(QStringLiteral("SumTest"), QStringLiteral("wrong")));
        ProcessEvents();
        g_pMainFrame->grab().save(QFile::decodeName(shot));
    }
    // A double click on the failure opens its source at the failing line.
    QTreeWidgetItem* pWrong =
        pTests->Tests()->Item(QStringLiteral("SumTest"), QStringLiteral("wrong"));
    QVERIFY(pWrong);
    emit pTests->Tests()->Tree()->itemDoubleClicked(pWrong, 0);
    QCOMPARE(ActivePath(), test);
    QCOMPARE(CaretLine(), 10);
    // What the tests printed is in the Console, standard output and error apart.
    CConsoleWnd* pConsole = CDebugger::Instance()->Console();
    QTRY_VERIFY_WITH_TIMEOUT(pConsole->Text().contains(QStringLiteral("to err\n")), kDeadlineMs);
    const QString text = pConsole->Text();
    const QByteArray bytes = text.toUtf8();
    const qsizetype nOut = bytes.indexOf(QStringLiteral("sum \u00e9 4\n").toUtf8());
    const qsizetype nErr = bytes.indexOf("to err\n");
    QVERIFY2(nOut >= 0, qPrintable(text));
    QCOMPARE(pConsole->StyleAt(nOut), int(CConsoleWnd::kOutputStyle));
    QCOMPARE(pConsole->StyleAt(nErr), int(CConsoleWnd::kErrorStyle));
    // Run again, the one test.
    pTests->RunTests(pTests->Tests()->Selectors(pWrong));
    QTRY_VERIFY_WITH_TIMEOUT(pTests->TestRun() && !pTests->TestRun()->IsRunning() &&
                                 pTests->Tests()->Summary() == u"0 passed, 1 failed, 0 skipped",
                             kDeadlineMs);
}

QTEST_MAIN(TestDebugUi)
#include "tst_debugui.moc"
