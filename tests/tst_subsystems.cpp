// How the subsystems hang in the main window: their command targets on the route of
// commands, the panes area below the editors, and the places in editors that the panes
// send the user to.

#include "TestSupport.h"

#include "app/CMainSplitWnd.h"
#include "build/COutputWnd.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "project/CProject.h"
#include "project/CProjectSettingsDlg.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"

#include "framework/CCmdTarget.h"
#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CPaneArea.h"
#include "framework/WinHelp.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace
{
using Sci = QsciScintillaBase;

// A command of no subsystem, in the range of this area's ids.
constexpr UINT kTestCommand = 0x81F0;

// A subsystem's command target as a subsystem writes one: a table, handlers, an update
// handler.
class CTestTarget : public CCmdTarget
{
public:
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;
    void OnTest() { ++nTest; }
    void OnUpdateTest(CCmdUI* pCmdUI) { pCmdUI->Enable(bEnabled); }
    void OnSelectAll() { ++nSelectAll; }
    void OnViewOutput() { ++nViewOutput; }

    bool bEnabled = false;
    int nTest = 0;
    int nSelectAll = 0;
    int nViewOutput = 0;
};

const CmdEntry<CTestTarget> kTestCommands[] = {
    {kTestCommand, &CTestTarget::OnTest, &CTestTarget::OnUpdateTest},
    {ID_EDIT_SELECT_ALL, &CTestTarget::OnSelectAll, nullptr},
    {ID_VIEW_OUTPUT, &CTestTarget::OnViewOutput, nullptr},
};

BOOL CTestTarget::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CTestTarget>(this, kTestCommands, nID, pCmdUI);
}

bool HasFocusIn(const QWidget* pWidget)
{
    const QWidget* pFocus = QApplication::focusWidget();
    return pFocus && (pFocus == pWidget || pWidget->isAncestorOf(pFocus));
}
} // namespace

class TestSubsystems : public QObject
{
    Q_OBJECT
private slots:
    void commandTargetsFollowTheViews();
    void applicationCommandsWhereverTheKeyboardIs_data();
    void applicationCommandsWhereverTheKeyboardIs();
    void secondPaneKeepsTheOutputsLayout();
    void panesSwitchByKeys();
    void placesOpenAtLineAndColumn_data();
    void placesOpenAtLineAndColumn();
    void placesOpenOnceAndByName();
};

void TestSubsystems::commandTargetsFollowTheViews()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    CMainFrame* frame = app.Frame();
    CTestTarget target;
    QVERIFY(!app.IsEnabled(kTestCommand)); // nobody on the route knows it yet

    frame->RegisterCommandTarget(&target);
    frame->RegisterCommandTarget(&target); // a second registration changes nothing
    QVERIFY(!app.IsEnabled(kTestCommand));
    target.bEnabled = true;
    QVERIFY(app.IsEnabled(kTestCommand));
    app.Command(kTestCommand);
    QCOMPARE(target.nTest, 1);
    frame->ExecuteCommand(kTestCommand); // as a key or a menu runs it
    QCOMPARE(target.nTest, 2);
    target.bEnabled = false;
    frame->ExecuteCommand(kTestCommand); // disabled: nothing
    QCOMPARE(target.nTest, 2);

    // The targets come before the frame: View > Output is the target's now.
    app.Command(ID_VIEW_OUTPUT);
    QCOMPARE(target.nViewOutput, 1);
    QVERIFY(!app.IsChecked(ID_VIEW_OUTPUT));

    // An editor's view comes before the targets; without an editor the target has it.
    app.Command(ID_EDIT_SELECT_ALL);
    QCOMPARE(target.nSelectAll, 1);
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath("A.java"), "class A {}\n"));
    QVERIFY(pView);
    app.Command(ID_EDIT_SELECT_ALL);
    QCOMPARE(target.nSelectAll, 1);
    QCOMPARE(pView->selectedText(), QStringLiteral("class A {}\r\n"));

    frame->UnregisterCommandTarget(&target);
    QVERIFY(!app.IsEnabled(kTestCommand));
    app.Command(ID_VIEW_OUTPUT);
    QCOMPARE(target.nViewOutput, 1);
    QVERIFY(app.IsChecked(ID_VIEW_OUTPUT));
}

void TestSubsystems::applicationCommandsWhereverTheKeyboardIs_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("bOpen");
    QTest::addColumn<bool>("bBuilding");
    for (const char* pszWhere : {"no view", "tree", "editor", "output pane"}) {
        for (const bool bOpen : {false, true}) {
            for (const bool bBuilding : {false, true})
                QTest::addRow("%s, %s%s", pszWhere, bOpen ? "project" : "no project",
                              bBuilding ? ", building" : "")
                    << QString::fromLatin1(pszWhere) << bOpen << bBuilding;
        }
    }
}

// The project's and the Help menu's commands are the application's: the same state, and
// they run, wherever the keyboard is, also where the other project commands stop (the
// output pane).
void TestSubsystems::applicationCommandsWhereverTheKeyboardIs()
{
    QFETCH(QString, where);
    QFETCH(bool, bOpen);
    QFETCH(bool, bBuilding);
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    CMainFrame* frame = app.Frame();
    CProject* project = app.App().m_pProject;
    if (bOpen) {
        project->OpenProject(WriteFile(dir.filePath("p.vesk"), ProjectBytes({})), FALSE);
        QVERIFY(project->m_bOpen);
    }
    if (where == u"tree") {
        frame->SetActiveView(frame->m_pProjectView);
    } else if (where == u"editor") {
        QVERIFY(app.OpenEditor(WriteFile(dir.filePath("A.java"), "class A {}\n")));
    } else if (where == u"output pane") {
        frame->ShowOutput();
        frame->SetActiveView(frame->GetOutputWnd());
    }
    QCOMPARE(frame->GetActiveView() == frame->m_pProjectView, where == u"tree");
    QCOMPARE(frame->GetActiveView() == frame->GetOutputWnd(), where == u"output pane");
    QCOMPARE(frame->MDIGetActive() != nullptr, where == u"editor");

    const BuildInProgress build(bBuilding);
    QCOMPARE(app.IsEnabled(ID_PROJECT_NEW), !bBuilding);
    QCOMPARE(app.IsEnabled(ID_PROJECT_OPEN), !bBuilding);
    QCOMPARE(app.IsEnabled(ID_PROJECT_CLOSE), bOpen && !bBuilding);
    QCOMPARE(app.IsEnabled(ID_PROJECT_SETTINGS), bOpen);
    const UINT helpDialogs[] = {ID_OPTIONS_HELPSETUP, ID_APP_ABOUT, ID_HELP_SUPPORT};
    for (const UINT nID : helpDialogs)
        QVERIFY2(app.IsEnabled(nID), qPrintable(QString::number(nID, 16)));

    // Help > Search with no help file and with one: the topics of the file set now.
    QStringList searched;
    const WinHelpEngine previous =
        SetWinHelpEngine([&](QWidget* owner, const QString& path, UINT command, const QString&) {
            if (owner == frame && command == HELP_FINDER)
                searched << path;
            return TRUE;
        });
    const QString helpFile = WriteFile(dir.filePath("api.hlp"), "?_\x03\x00");
    for (const QString& path : {QString(), helpFile}) {
        app.App().m_szHelpPath = path;
        app.Command(ID_HELP_INDEX);
    }
    SetWinHelpEngine(previous);
    QCOMPARE(searched, QStringList({QString(), helpFile}));
    // The dialogs of the Help menu, owned by the main window.
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        app.Prompts().AnswerDialog([&](QDialog& dialog) {
            shown << (dialog.parentWidget() == frame ? dialog.windowTitle() : QString());
            return int(QDialog::Rejected);
        });
    }
    for (const UINT nID : helpDialogs)
        app.Command(nID);
    QCOMPARE(shown, QStringList({"Select Path", "About Vesk", "Support"}));
    QCOMPARE(app.App().m_szHelpPath, helpFile); // Help Setup was cancelled
    if (!bOpen)
        return;
    bool bSettingsShown = false;
    app.Prompts().AnswerDialog([&](QDialog& dialog) {
        bSettingsShown = dynamic_cast<CProjectSettingsDlg*>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    app.Command(ID_PROJECT_SETTINGS);
    QVERIFY(bSettingsShown);
    if (bBuilding)
        return;
    app.Command(ID_PROJECT_CLOSE);
    QVERIFY(!project->m_bOpen);
    QVERIFY(app.Prompts().unexpected.empty());
}

void TestSubsystems::secondPaneKeepsTheOutputsLayout()
{
    AppFixture app;
    QVERIFY(app.Start());
    CMainFrame* frame = app.Frame();
    frame->resize(792, 700);
    ProcessEvents();
    CMainSplitWnd* split = frame->m_wndMainSplit;
    CPaneArea* area = frame->PaneArea();
    QVERIFY(area);
    COutputWnd* pOutput = frame->GetOutputWnd();
    // The output pane alone: no tabs, the pane fills the row.
    QCOMPARE(area->PaneCount(), 1);
    QCOMPARE(area->CurrentPane(), pOutput);
    QVERIFY(!area->TabBar()->isVisibleTo(area));
    QVERIFY(!app.IsEnabled(ID_VIEW_NEXT_PANE_TAB));

    QPointer<QPlainTextEdit> pResults = new QPlainTextEdit;
    frame->AddPane(pResults, QStringLiteral("Results"));
    QCOMPARE(area->PaneCount(), 2);
    QCOMPARE(area->CurrentPane(), pOutput); // a pane added stays at the back
    QVERIFY(area->TabBar()->isVisibleTo(area));
    QCOMPARE(area->TabBar()->tabText(0), QStringLiteral("Output"));
    QCOMPARE(area->TabBar()->tabText(1), QStringLiteral("Results"));
    QVERIFY(app.IsEnabled(ID_VIEW_NEXT_PANE_TAB));
    // The row is still hidden: the new pane takes no keyboard either.
    QCOMPARE(split->sizes().value(1), 0);
    QCOMPARE(pResults->focusPolicy(), Qt::NoFocus);

    // Showing the pane shows the row as View > Output does, at a third of the height.
    frame->ShowPane(pResults);
    QCOMPARE(area->CurrentPane(), pResults.data());
    QVERIFY(app.IsChecked(ID_VIEW_OUTPUT));
    const QList<int> shown = split->sizes();
    const int total = shown[0] + shown[1];
    QVERIFY2(qAbs(shown[1] - total / 3) <= 2, qPrintable(QString::number(shown[1])));
    QVERIFY(pResults->focusPolicy() != Qt::NoFocus);
    QVERIFY(pResults->isVisible());
    // A pane that hands the keyboard to a part of it (a focus proxy).
    auto* pWrapper = new QWidget;
    auto* pInner = new QPlainTextEdit(pWrapper);
    pWrapper->setFocusProxy(pInner);
    frame->AddPane(pWrapper, QStringLiteral("Wrapped"));
    QVERIFY(!pOutput->isVisible());

    // Showing it again while the row is shown changes no size.
    split->setSizes({total - 300, 300});
    frame->ShowPane(pResults);
    QCOMPARE(split->sizes().value(1), 300);
    // The output pane comes to the front for the build, the row's height kept.
    frame->ShowOutput();
    QCOMPARE(area->CurrentPane(), pOutput);
    QCOMPARE(split->sizes().value(1), 300);

    // View > Output hides the whole row and keeps its proportion, as it does alone.
    app.Command(ID_VIEW_OUTPUT);
    QCOMPARE(split->sizes().value(1), 0);
    QCOMPARE(pResults->focusPolicy(), Qt::NoFocus);
    QCOMPARE(pOutput->focusPolicy(), Qt::NoFocus);
    QCOMPARE(pInner->focusPolicy(), Qt::NoFocus);
    app.Command(ID_VIEW_OUTPUT);
    // The part takes the keyboard again as it did, not as its pane would.
    QCOMPARE(pInner->focusPolicy(), Qt::StrongFocus);
    QVERIFY2(qAbs(split->sizes().value(1) - 300) <= 2,
             qPrintable(QString::number(split->sizes().value(1))));
    QCOMPARE(area->CurrentPane(), pOutput);

    // A widget that is not a pane is not shown, and the row stays as it is.
    QWidget stranger;
    app.Command(ID_VIEW_OUTPUT);
    frame->ShowPane(&stranger);
    QCOMPARE(split->sizes().value(1), 0);
    QCOMPARE(area->CurrentPane(), pOutput);
}

void TestSubsystems::panesSwitchByKeys()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    CMainFrame* frame = app.Frame();
    CPaneArea* area = frame->PaneArea();
    COutputWnd* pOutput = frame->GetOutputWnd();
    auto* pFirst = new QPlainTextEdit;
    auto* pSecond = new QPlainTextEdit;
    frame->AddPane(pFirst, QStringLiteral("First"));
    frame->AddPane(pSecond, QStringLiteral("Second"));
    CDravoltView* pView = app.OpenEditor(WriteFile(dir.filePath("A.java"), "class A {}\n"));
    QVERIFY(pView);
    frame->activateWindow();
    pView->setFocus();
    QTRY_VERIFY(pView->hasFocus());

    // From the editor, the keys bring the row into view and go round its panes; the
    // keyboard stays in the editor.
    QTest::keyClick(pView, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(app.IsChecked(ID_VIEW_OUTPUT));
    QCOMPARE(area->CurrentPane(), pFirst);
    QVERIFY(pView->hasFocus());
    QCOMPARE(pView->text(), QStringLiteral("class A {}\r\n"));
    QTest::keyClick(pView, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area->CurrentPane(), pOutput);
    QTest::keyClick(pView, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area->CurrentPane(), pSecond);

    // From a pane, the keyboard goes with the pane that comes to the front.
    pSecond->setFocus();
    QTRY_VERIFY(pSecond->hasFocus());
    QTest::keyClick(pSecond, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area->CurrentPane(), pOutput);
    QTRY_VERIFY(HasFocusIn(pOutput));
    QTest::keyClick(pOutput, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area->CurrentPane(), pFirst);
    QTRY_VERIFY(pFirst->hasFocus());
    // F6 goes round the tree, the editor and the front pane only: the panes at the back
    // are hidden.
    app.Command(ID_NEXT_PANE);
    app.Command(ID_NEXT_PANE);
    app.Command(ID_NEXT_PANE);
    QVERIFY(HasFocusIn(pFirst));
    QVERIFY(!HasFocusIn(pSecond) && !HasFocusIn(pOutput));
}

void TestSubsystems::placesOpenAtLineAndColumn_data()
{
    QTest::addColumn<long>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("caretIndex");
    QTest::addColumn<QString>("selected");

    // Line 1 holds a character outside the BMP: two UTF-16 units, one character.
    QTest::newRow("column") << 2L << 4 << 2 << 4 << QString();
    QTest::newRow("column after a surrogate pair") << 1L << 12 << 1 << 11 << QString();
    QTest::newRow("column beyond the line") << 0L << 99 << 0 << 9 << QString();
    QTest::newRow("line selected")
        << 1L << -1 << 1 << 12 << QStringLiteral("    s = \"\U0001F600\";");
    QTest::newRow("column on a line beyond the last")
        << 9L << 3 << 0 << 0 << QString(); // nothing selected, the caret where it was
}

void TestSubsystems::placesOpenAtLineAndColumn()
{
    QFETCH(long, line);
    QFETCH(int, column);
    QFETCH(int, caretLine);
    QFETCH(int, caretIndex);
    QFETCH(QString, selected);
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    const QString path = WriteFile(dir.filePath("A.java"),
                                   "class A {\n    s = \"\xF0\x9F\x98\x80\";\n    int x;\n}\n");
    QCOMPARE(app.Frame()->Editors().size(), size_t(0));
    CDravoltView* pView = CEditorPlaces::OpenPlace(path, line, column);
    QVERIFY(pView);
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    QCOMPARE(pView->GetDocument()->GetPathName(), path);
    int nLine = -1;
    int nIndex = -1;
    pView->getCursorPosition(&nLine, &nIndex);
    QCOMPARE(nLine, caretLine);
    QCOMPARE(nIndex, caretIndex);
    QCOMPARE(pView->selectedText(), selected);
    QTRY_VERIFY(pView->hasFocus());
}

void TestSubsystems::placesOpenOnceAndByName()
{
    QTemporaryDir dir;
    AppFixture app;
    QVERIFY(app.Start());
    const QString pathA = WriteFile(dir.filePath("src/A.java"), "a\nb\n");
    const QString pathB = WriteFile(dir.filePath("lib/B.java"), "b\n");
    CDravoltView* pA = CEditorPlaces::OpenPlace(pathA, 1);
    QVERIFY(pA);
    QCOMPARE(pA->selectedText(), QStringLiteral("b"));
    // Open already: the same editor, the new place, no second window.
    QCOMPARE(CEditorPlaces::OpenPlace(pathA, 0), pA);
    QCOMPARE(pA->selectedText(), QStringLiteral("a"));
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));
    QCOMPARE(CEditorPlaces::FindEditor(pathA), pA);
    QCOMPARE(CEditorPlaces::FindEditor(pathB), nullptr);

    // What is not a regular file opens nothing.
    QCOMPARE(CEditorPlaces::OpenPlace(dir.filePath("src/Gone.java"), 0), nullptr);
    QCOMPARE(CEditorPlaces::OpenPlace(dir.filePath("src"), 0), nullptr);
    QCOMPARE(app.Frame()->Editors().size(), size_t(1));

    // By name alone: an open editor first, then the project's file of that name.
    QCOMPARE(CEditorPlaces::FindOrOpenEditor(QStringLiteral("A.java")), pA);
    QCOMPARE(CEditorPlaces::FindOrOpenEditor(QStringLiteral("B.java")), nullptr); // no project
    app.App().m_pProject->OpenProject(
        WriteFile(dir.filePath("p.vesk"), ProjectBytes({pathB, pathA})), FALSE);
    CDravoltView* pB = CEditorPlaces::FindOrOpenEditor(QStringLiteral("B.java"));
    QVERIFY(pB);
    QCOMPARE(pB->GetDocument()->GetPathName(), pathB);
    QCOMPARE(CEditorPlaces::FindOrOpenEditor(QStringLiteral("C.java")), nullptr);
}

QTEST_MAIN(TestSubsystems)
#include "tst_subsystems.moc"
