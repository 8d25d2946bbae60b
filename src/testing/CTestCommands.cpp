#include "CTestCommands.h"

#include "CTestRun.h"
#include "CTestsWnd.h"
#include "build/CJavaToolchain.h"
#include "debug/CConsoleWnd.h"
#include "debug/CDebugger.h"
#include "debug/IDebugHost.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/StringTable.h"

#include <QFileInfo>

#include <algorithm>

CTestCommands* CTestCommands::s_pInstance = nullptr;

namespace
{
const CmdEntry<CTestCommands> kTestCommands[] = {
    {ID_BUILD_RUN_TESTS, &CTestCommands::OnRunTests, &CTestCommands::OnUpdateRunTests},
};
} // namespace

CTestCommands::CTestCommands(CMDIFrameWnd& frame, CDebugger& debugger)
    : m_frame(frame), m_debugger(debugger), m_pTests(new CTestsWnd)
{
    s_pInstance = this;
    connect(m_pTests, &CTestsWnd::RunAgain, this, &CTestCommands::RunTests);
    connect(m_pTests, &CTestsWnd::GoTo, this, &CTestCommands::GoTo);
    m_frame.RegisterCommandTarget(this);
}

CTestCommands::~CTestCommands()
{
    m_frame.UnregisterCommandTarget(this);
    m_pTestRun.reset();
    if (!m_bPaneAdded)
        delete m_pTests;
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

BOOL CTestCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CTestCommands>(this, kTestCommands, nID, pCmdUI);
}

void CTestCommands::GoTo(const QString& source, int nLine)
{
    const QString path = m_debugger.FileOfSource(source);
    if (path.isEmpty())
        return;
    if (CDravoltView* pView = CEditorPlaces::OpenEditor(path)) {
        CEditorPlaces::ShowEditor(pView);
        PlaceEditorCaret(pView, std::max(0, nLine - 1), 0);
    }
}

void CTestCommands::OnRunTests()
{
    RunTests({});
}

void CTestCommands::RunTests(const QStringList& selectors)
{
    if (!CanRunTests() || !m_debugger.Host().SaveModifiedEditors())
        return;
    CConsoleWnd* pConsole = m_debugger.Console();
    const QString junit = CTestRun::JUnitJar();
    if (junit.isEmpty() || CTestRun::RunnerJar().isEmpty()) {
        m_debugger.ShowPane(pConsole);
        pConsole->Start(ChildSpec{}, QString());
        pConsole->AppendNote(
            junit.isEmpty()
                ? QStringLiteral("JUnit is not installed: the package junit5 has it.")
                : QStringLiteral(
                      "The test runner (vesk-testrunner.jar) is not installed beside Vesk."));
        return;
    }
    m_debugger.CompileSources({junit}, [this, selectors, pConsole] {
        CProject* pProject = m_debugger.Project();
        if (!pProject)
            return;
        m_pTestRun = std::make_unique<CTestRun>();
        m_pTests->Follow(m_pTestRun.get());
        connect(m_pTestRun.get(), &CTestRun::Done, this, [this, pConsole](ChildExit exit) {
            pConsole->AppendNote(
                QStringLiteral("The tests ended with %1.").arg(DescribeExit(exit)));
            m_frame.RequestUpdate();
        });
        // What the tests print, in the Console after the compile's lines.
        connect(m_pTestRun.get(), &CTestRun::TestOutput, pConsole, &CConsoleWnd::AppendOutput);
        pConsole->AppendNote(QStringLiteral("Running the tests..."));
        const QString classes = m_debugger.ClassesFolder();
        CTestRun::Setup setup;
        setup.java = CJavaToolchain::ToolPath(JavaTool::Interpreter);
        setup.environment = m_debugger.ProgramEnvironment();
        setup.classPath = QStringList{classes} + m_debugger.ProjectLibraries();
        setup.selectors =
            selectors.isEmpty() ? QStringList{QStringLiteral("--classes"), classes} : selectors;
        setup.workDir = QFileInfo(pProject->m_strPath).absolutePath();
        if (!m_bPaneAdded) {
            m_frame.AddPane(m_pTests, AfxLoadString(IDS_PANE_TESTS));
            m_bPaneAdded = true;
        }
        m_frame.ShowPane(m_pTests);
        QString error;
        if (!m_pTestRun->Start(setup, &error))
            pConsole->AppendNote(error);
        m_frame.RequestUpdate();
    });
}

bool CTestCommands::CanRunTests() const
{
    CProject* pProject = m_debugger.Project();
    return pProject && !pProject->m_fileList.IsEmpty() && !m_debugger.Host().IsBuilding() &&
           !m_debugger.IsBusy() && !(m_pTestRun && m_pTestRun->IsRunning());
}

void CTestCommands::OnUpdateRunTests(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanRunTests());
}
