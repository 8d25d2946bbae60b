#include "CDebugger.h"

#include "CBreakpointsWnd.h"
#include "CCallStackWnd.h"
#include "CConsoleWnd.h"
#include "CVariablesWnd.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "build/CJavaToolchain.h"
#include "build/JavaPackage.h"
#include "build/ProjectRun.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "project/CProject.h"
#include "project/CProjectSettings.h"
#include "resources/Resource.h"
#include "testing/CTestRun.h"
#include "testing/CTestsWnd.h"

#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/SplitPath.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>

CDebugger* CDebugger::s_pInstance = nullptr;

namespace
{
const CmdEntry<CDebugger> kDebugCommands[] = {
    {ID_DEBUG_GO, &CDebugger::OnDebugGo, &CDebugger::OnUpdateDebugGo},
    {ID_DEBUG_STOP, &CDebugger::OnDebugStop, &CDebugger::OnUpdateDebugActive},
    {ID_DEBUG_STEP_OVER, &CDebugger::OnStepOver, &CDebugger::OnUpdateStopped},
    {ID_DEBUG_STEP_INTO, &CDebugger::OnStepInto, &CDebugger::OnUpdateStopped},
    {ID_DEBUG_STEP_OUT, &CDebugger::OnStepOut, &CDebugger::OnUpdateStopped},
    {ID_DEBUG_RUN_TO_CURSOR, &CDebugger::OnRunToCursor, &CDebugger::OnUpdateStopped},
    {ID_DEBUG_TOGGLE_BREAKPOINT, &CDebugger::OnToggleBreakpoint,
     &CDebugger::OnUpdateToggleBreakpoint},
    {ID_DEBUG_CLEAR_BREAKPOINTS, &CDebugger::OnClearBreakpoints,
     &CDebugger::OnUpdateClearBreakpoints},
    {ID_DEBUG_BREAK_ON_EXCEPTION, &CDebugger::OnBreakOnException,
     &CDebugger::OnUpdateBreakOnException},
    {ID_DEBUG_RUN_IN_CONSOLE, &CDebugger::OnRunInConsole, &CDebugger::OnUpdateRunInConsole},
    {ID_BUILD_RUN_TESTS, &CDebugger::OnRunTests, &CDebugger::OnUpdateRunTests},
};

const QString kSection = QStringLiteral("Debug");
const QString kRunInConsole = QStringLiteral("RunInConsole");
const QString kBreakOnUncaught = QStringLiteral("BreakOnUncaught");

bool RunInConsoleSet()
{
    return g_pApp && g_pApp->GetProfileInt(kSection, kRunInConsole, 0) != 0;
}

CProject* OpenProject()
{
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    return pProject && pProject->m_bOpen ? pProject : nullptr;
}

QString MainClassPath()
{
    CProject* pProject = OpenProject();
    QString path;
    if (pProject && !pProject->m_strMainClass.isEmpty())
        pProject->FindFileByName(pProject->m_strMainClass, path);
    return path;
}

// The main class's command with the project's settings, and the environment they give;
// a refusal in the command's note when they cannot be used.
JavaCommand ProjectCommand(const QString& mainClass, std::optional<QStringList>* pEnvironment)
{
    CProject* pProject = OpenProject();
    QString error;
    const std::optional<JavaRunSettings> run =
        pProject ? ProjectRunSettings(pProject->Settings(), error) : JavaRunSettings();
    if (!run) {
        JavaCommand command;
        command.refusal = error;
        return command;
    }
    if (pProject && !pProject->Settings().m_environment.isEmpty())
        *pEnvironment = pProject->Settings()
                            .Environment(QProcessEnvironment::systemEnvironment())
                            .toStringList();
    return CJavaToolchain::RunCommand(mainClass, *run);
}

QStringList ProjectLibraries()
{
    CProject* pProject = OpenProject();
    return pProject ? pProject->Settings().ClassPathEntries() : QStringList();
}

QString DocumentPath(CDravoltView* pView)
{
    const CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    return pDoc ? pDoc->GetPathName() : QString();
}
} // namespace

CDebugger::CDebugger(QMainWindow* pFrame)
    : QObject(pFrame), m_pFrame(pFrame), m_pSession(std::make_unique<CDebugSession>()),
      m_pConsole(new CConsoleWnd), m_pVariables(new CVariablesWnd), m_pCallStack(new CCallStackWnd),
      m_pBreakpointsView(new CBreakpointsWnd(&m_breakpoints)), m_pTests(new CTestsWnd)
{
    s_pInstance = this;
    m_pVariables->SetSession(m_pSession.get());
    // The panes share a dock below the editors, a tab each.
    m_pDock = new QDockWidget(QStringLiteral("Console and Debugger"), m_pFrame);
    m_pDock->setObjectName(QStringLiteral("Debugger panes"));
    m_pDock->setAccessibleName(m_pDock->windowTitle());
    m_pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_pTabs = new QTabWidget(m_pDock);
    m_pTabs->setAccessibleName(QStringLiteral("Console and debugger panes"));
    m_pTabs->tabBar()->setAccessibleName(QStringLiteral("Console and debugger panes"));
    m_pDock->setWidget(m_pTabs);
    m_pFrame->addDockWidget(Qt::BottomDockWidgetArea, m_pDock);
    m_pDock->hide();
    AddPane(m_pConsole, QStringLiteral("Console"));
    AddPane(m_pVariables, QStringLiteral("Variables"));
    AddPane(m_pCallStack, QStringLiteral("Call Stack"));
    AddPane(m_pBreakpointsView, QStringLiteral("Breakpoints"));
    AddPane(m_pTests, QStringLiteral("Tests"));
    connect(m_pTests, &CTestsWnd::RunAgain, this, &CDebugger::RunTests);
    connect(m_pTests, &CTestsWnd::GoTo, this, [this](const QString& source, int nLine) {
        const QString path = FileOfSource(source);
        if (path.isEmpty() || !g_pMainFrame)
            return;
        if (CDravoltView* pView = g_pMainFrame->OpenEditor(path)) {
            if (CFrameWnd* pFrame = pView->GetParentFrame())
                pFrame->ActivateFrame();
            PlaceEditorCaret(pView, std::max(0, nLine - 1), 0);
            pView->setFocus();
        }
    });
    if (g_pApp)
        m_bUncaught = g_pApp->GetProfileInt(kSection, kBreakOnUncaught, 1) != 0;
    m_pSession->SetBreakOnUncaught(m_bUncaught);

    connect(&m_breakpoints, &CBreakpoints::Changed, this, [this] {
        SyncBreakpoints();
        if (!m_strProject.isEmpty())
            m_breakpoints.Save(m_strProject);
    });
    connect(m_pSession.get(), &CDebugSession::Stopped, this, &CDebugger::OnStopped);
    connect(m_pSession.get(), &CDebugSession::Ended, this, &CDebugger::OnEnded);
    connect(m_pSession.get(), &CDebugSession::StateChanged, this, [this] {
        if (auto* pMain = qobject_cast<CMDIFrameWnd*>(m_pFrame))
            pMain->RequestUpdate();
    });
    connect(m_pSession.get(), &CDebugSession::Message, m_pConsole, &CConsoleWnd::AppendNote);
    connect(m_pSession.get(), &CDebugSession::BreakpointChanged, this,
            [this](int nId, const QString& state, int, const QString&) {
                m_breakpoints.SetState(nId, state);
            });
    connect(m_pSession.get(), &CDebugSession::ConditionFailed, this,
            [this](int nId, const QString& text) {
                const CBreakpoints::Entry* pEntry = m_breakpoints.Find(nId);
                m_pConsole->AppendNote(
                    QStringLiteral(
                        "The condition of the breakpoint at %1:%2 could not be worked out: %3")
                        .arg(pEntry ? pEntry->path.section(u'/', -1) : QString())
                        .arg(pEntry ? pEntry->nLine + 1 : 0)
                        .arg(text));
            });
    connect(m_pCallStack, &CCallStackWnd::FrameChosen, this, [this](const DebugFrame& frame) {
        ShowFrame(frame, false);
        m_pVariables->ShowFrame(frame.nIndex);
    });
    connect(m_pBreakpointsView, &CBreakpointsWnd::GoTo, this, [](const QString& path, int nLine) {
        if (!g_pMainFrame)
            return;
        if (CDravoltView* pView = g_pMainFrame->OpenEditor(path)) {
            if (CFrameWnd* pFrame = pView->GetParentFrame())
                pFrame->ActivateFrame();
            PlaceEditorCaret(pView, nLine, 0);
            pView->setFocus();
        }
    });
}

CDebugger::~CDebugger()
{
    m_breakpoints.SyncLines();
    // The program and the service end with the session.
    m_pSession.reset();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CDebugger::AddPane(QWidget* pPane, const QString& title)
{
    m_pTabs->addTab(pPane, title);
}

void CDebugger::ShowPane(QWidget* pPane)
{
    m_pDock->show();
    m_pDock->raise();
    m_pTabs->setCurrentWidget(pPane);
}

BOOL CDebugger::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    Notice();
    // Stop Build also ends a program being debugged; Run Main Class runs in the Console
    // when the setting says so, and in a terminal window (the application's) otherwise.
    if (nID == ID_BUILD_STOP) {
        if (!m_pSession->IsActive() && !m_bCompiling)
            return FALSE;
        pCmdUI ? OnUpdateStopBuild(pCmdUI) : OnStopBuild();
        return TRUE;
    }
    if (nID == ID_BUILD_RUN) {
        if (!RunInConsoleSet())
            return FALSE;
        pCmdUI ? OnUpdateRunMainClass(pCmdUI) : OnRunMainClass();
        return TRUE;
    }
    return DispatchCmd<CDebugger>(this, kDebugCommands, nID, pCmdUI);
}

// What changed without telling: another project, editors opened since.
void CDebugger::Notice()
{
    CProject* pProject = OpenProject();
    const QString project = pProject ? pProject->m_strPath : QString();
    if (project != m_strProject) {
        m_strProject.clear(); // the load below is not a change to save
        m_attached.clear();
        m_breakpoints.Load(project);
        m_strProject = project;
    }
    m_breakpoints.SyncLines();
    if (!g_pMainFrame)
        return;
    for (CDravoltView* pView : g_pMainFrame->Editors()) {
        const QString path = DocumentPath(pView);
        if (path.isEmpty() || m_attached.count(pView))
            continue;
        m_attached.insert(pView);
        connect(pView, &QObject::destroyed, this, [this, pView] { m_attached.erase(pView); });
        m_breakpoints.AttachEditor(pView, path);
        connect(pView, &QsciScintilla::marginClicked, this,
                [this, pView](int nMargin, int nLine, Qt::KeyboardModifiers) {
                    if (nMargin <= 1)
                        m_breakpoints.Toggle(pView, DocumentPath(pView), nLine);
                });
    }
}

QString CDebugger::SourceName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const QString package = ReadDeclaredPackage(path);
    return package.isEmpty() ? name : QString(package).replace(u'.', u'/') + u'/' + name;
}

QString CDebugger::FileOfSource(const QString& source)
{
    if (source.isEmpty())
        return QString();
    CProject* pProject = OpenProject();
    if (pProject) {
        POSITION pos = pProject->m_fileList.GetHeadPosition();
        while (pos) {
            const QString& path = pProject->m_fileList.GetNext(pos);
            if ((path == source || path.endsWith(u'/' + source)) && SourceName(path) == source)
                return path;
        }
    }
    for (const CBreakpoints::Entry& entry : m_breakpoints.Entries()) {
        if (entry.path.endsWith(u'/' + source))
            return entry.path;
    }
    return QString();
}

void CDebugger::SyncBreakpoints()
{
    std::map<int, DebugBreakpoint> now;
    for (const CBreakpoints::Entry& entry : m_breakpoints.Entries())
        now[entry.nId] = DebugBreakpoint{entry.nId, SourceName(entry.path), entry.nLine + 1,
                                         entry.condition, entry.nHits};
    for (const auto& [nId, breakpoint] : m_sent) {
        if (!now.count(nId))
            m_pSession->ClearBreakpoint(nId);
    }
    for (const auto& [nId, breakpoint] : now) {
        const auto it = m_sent.find(nId);
        if (it == m_sent.end() || it->second.nLine != breakpoint.nLine ||
            it->second.condition != breakpoint.condition || it->second.nHits != breakpoint.nHits ||
            it->second.source != breakpoint.source)
            m_pSession->SetBreakpoint(breakpoint);
    }
    m_sent = std::move(now);
}

CDravoltView* CDebugger::ActiveEditor() const
{
    CMDIChildWnd* pChild = g_pMainFrame ? g_pMainFrame->MDIGetActive() : nullptr;
    return pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
}

int CDebugger::StoppedLine(QsciScintilla* pEditor) const
{
    return pEditor && pEditor == m_pStoppedEditor ? m_nStoppedLine : -1;
}

// ---- commands ----

void CDebugger::OnDebugGo()
{
    if (m_pSession->GetState() == CDebugSession::State::Stopped) {
        ClearStoppedLine();
        m_pSession->Resume();
        return;
    }
    if (m_pSession->IsActive() || m_bCompiling || g_buildState.m_bBuilding)
        return;
    const QString mainClass = MainClassPath();
    if (mainClass.isEmpty() || !g_pMainFrame)
        return;
    if (!g_pMainFrame->SaveModifiedEditors())
        return;
    CompileSources({}, [this] { StartProgram(); });
}

// The project's sources, compiled with the names of their local variables into a folder
// of the debugger's; then what comes next, when they compile.
void CDebugger::CompileSources(const QStringList& extraClassPath, std::function<void()> then)
{
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    ShowPane(m_pConsole);
    if (javac.isEmpty()) {
        m_pConsole->Start(ChildSpec{}, QString());
        m_pConsole->AppendNote(CJavaToolchain::MissingToolMessage(JavaTool::Compiler));
        return;
    }
    m_pClasses =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vesk-debug-XXXXXX"));
    ChildSpec spec;
    spec.program = javac;
    spec.args = {QStringLiteral("-g"),
                 QStringLiteral("-nowarn"),
                 QStringLiteral("-d"),
                 m_pClasses->path(),
                 QStringLiteral("-classpath"),
                 (QStringList{RootClassPath(ProjectLibraries())} + extraClassPath).join(u':')};
    CProject* pProject = OpenProject();
    POSITION pos = pProject->m_fileList.GetHeadPosition();
    while (pos) {
        const QString& path = pProject->m_fileList.GetNext(pos);
        if (ExtEquals(SplitPath(path).ext, ".java"))
            spec.args << path;
    }
    spec.workDir = QFileInfo(pProject->m_strPath).absolutePath();
    m_bCompiling = true;
    connect(m_pConsole, &CConsoleWnd::ProgramEnded, this, [this, then](ChildExit exit) {
        m_pConsole->disconnect(this);
        m_bCompiling = false;
        if (exit.bSignalled || exit.nCode != 0) {
            m_pConsole->AppendNote(QStringLiteral("The sources did not compile: nothing was run."));
            return;
        }
        then();
    });
    if (!m_pConsole->Start(spec, QStringLiteral("Compiling with the names of local variables...")))
        m_bCompiling = false;
    if (auto* pMain = qobject_cast<CMDIFrameWnd*>(m_pFrame))
        pMain->RequestUpdate();
}

void CDebugger::OnRunTests()
{
    RunTests({});
}

void CDebugger::RunTests(const QStringList& selectors)
{
    if (!CanRunTests() || !g_pMainFrame || !g_pMainFrame->SaveModifiedEditors())
        return;
    const QString junit = CTestRun::JUnitJar();
    if (junit.isEmpty() || CTestRun::RunnerJar().isEmpty()) {
        ShowPane(m_pConsole);
        m_pConsole->Start(ChildSpec{}, QString());
        m_pConsole->AppendNote(
            junit.isEmpty()
                ? QStringLiteral("JUnit is not installed: the package junit5 has it.")
                : QStringLiteral(
                      "The test runner (vesk-testrunner.jar) is not installed beside Vesk."));
        return;
    }
    CompileSources({junit}, [this, selectors] {
        m_pTestRun = std::make_unique<CTestRun>();
        m_pTests->Follow(m_pTestRun.get());
        connect(m_pTestRun.get(), &CTestRun::Done, this, [this] {
            if (auto* pMain = qobject_cast<CMDIFrameWnd*>(m_pFrame))
                pMain->RequestUpdate();
        });
        CTestRun::Setup setup;
        setup.java = CJavaToolchain::ToolPath(JavaTool::Interpreter);
        std::optional<QStringList> environment;
        (void)ProjectCommand(MainClassPath(), &environment);
        setup.environment = environment;
        setup.classPath = QStringList{m_pClasses->path()} + ProjectLibraries();
        setup.selectors = selectors.isEmpty()
                              ? QStringList{QStringLiteral("--classes"), m_pClasses->path()}
                              : selectors;
        setup.workDir = QFileInfo(OpenProject()->m_strPath).absolutePath();
        QString error;
        ShowPane(m_pTests);
        if (!m_pTestRun->Start(setup, &error))
            m_pConsole->AppendNote(error);
    });
}

bool CDebugger::CanRunTests() const
{
    CProject* pProject = OpenProject();
    return pProject && !pProject->m_fileList.IsEmpty() && !g_buildState.m_bBuilding &&
           !m_bCompiling && !m_pSession->IsActive() && !(m_pTestRun && m_pTestRun->IsRunning());
}

void CDebugger::OnUpdateRunTests(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(CanRunTests());
}

void CDebugger::StartProgram()
{
    const QString mainClass = MainClassPath();
    std::optional<QStringList> environment;
    const JavaCommand command = ProjectCommand(mainClass, &environment);
    if (!command.refusal.isEmpty() || command.program.isEmpty()) {
        m_pConsole->AppendNote(!command.refusal.isEmpty()
                                   ? command.refusal
                                   : CJavaToolchain::MissingToolMessage(JavaTool::Interpreter));
        return;
    }
    // The classes compiled for the debugger first, then what the program runs with.
    QStringList args = command.args;
    const qsizetype nPath = args.indexOf(QStringLiteral("-classpath"));
    if (nPath >= 0 && nPath + 1 < args.size()) {
        args[nPath + 1] = m_pClasses->path() + u':' + args[nPath + 1];
    } else {
        args =
            QStringList{QStringLiteral("-classpath"), m_pClasses->path() + QStringLiteral(":.")} +
            args;
    }
    CDebugSession::Launch launch;
    launch.java = command.program;
    launch.args = args;
    launch.workDir = command.workDir;
    launch.environment = environment;
    launch.title = QStringLiteral("Debugging ") + args.last();
    SyncBreakpoints();
    m_pSession->Start(launch, m_pConsole);
}

void CDebugger::OnUpdateDebugGo(CCmdUI* pCmdUI)
{
    const bool bStopped = m_pSession->GetState() == CDebugSession::State::Stopped;
    pCmdUI->SetText(bStopped ? QStringLiteral("&Continue") : QStringLiteral("&Debug Main Class"));
    pCmdUI->Enable(bStopped || (!m_pSession->IsActive() && !m_bCompiling &&
                                !g_buildState.m_bBuilding && !MainClassPath().isEmpty()));
}

void CDebugger::OnDebugStop()
{
    if (m_bCompiling)
        m_pConsole->Stop();
    m_pSession->Stop();
}

void CDebugger::OnUpdateDebugActive(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pSession->IsActive() || m_bCompiling);
}

void CDebugger::OnStepOver()
{
    ClearStoppedLine();
    m_pSession->Step(CDebugSession::StepKind::Over);
}

void CDebugger::OnStepInto()
{
    ClearStoppedLine();
    m_pSession->Step(CDebugSession::StepKind::Into);
}

void CDebugger::OnStepOut()
{
    ClearStoppedLine();
    m_pSession->Step(CDebugSession::StepKind::Out);
}

void CDebugger::OnRunToCursor()
{
    CDravoltView* pView = ActiveEditor();
    const QString path = DocumentPath(pView);
    if (path.isEmpty())
        return;
    int nLine = 0, nIndex = 0;
    pView->getCursorPosition(&nLine, &nIndex);
    ClearStoppedLine();
    m_pSession->RunTo(SourceName(path), nLine + 1);
}

void CDebugger::OnUpdateStopped(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pSession->GetState() == CDebugSession::State::Stopped);
}

void CDebugger::OnToggleBreakpoint()
{
    CDravoltView* pView = ActiveEditor();
    const QString path = DocumentPath(pView);
    if (path.isEmpty())
        return;
    int nLine = 0, nIndex = 0;
    pView->getCursorPosition(&nLine, &nIndex);
    m_breakpoints.Toggle(pView, path, nLine);
}

void CDebugger::OnUpdateToggleBreakpoint(CCmdUI* pCmdUI)
{
    const QString path = DocumentPath(ActiveEditor());
    pCmdUI->Enable(ExtEquals(SplitPath(path).ext, ".java"));
}

void CDebugger::OnClearBreakpoints()
{
    m_breakpoints.Clear();
}

void CDebugger::OnUpdateClearBreakpoints(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_breakpoints.Entries().empty());
}

void CDebugger::OnBreakOnException()
{
    m_bUncaught = !m_bUncaught;
    if (g_pApp)
        g_pApp->WriteProfileInt(kSection, kBreakOnUncaught, m_bUncaught ? 1 : 0);
    m_pSession->SetBreakOnUncaught(m_bUncaught);
}

void CDebugger::OnUpdateBreakOnException(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bUncaught);
}

void CDebugger::OnRunInConsole()
{
    if (g_pApp)
        g_pApp->WriteProfileInt(kSection, kRunInConsole, RunInConsoleSet() ? 0 : 1);
}

void CDebugger::OnUpdateRunInConsole(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(RunInConsoleSet());
}

void CDebugger::OnStopBuild()
{
    if (g_buildState.m_bBuilding && g_pMainFrame)
        g_pMainFrame->Build().Stop();
    OnDebugStop();
}

void CDebugger::OnUpdateStopBuild(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CDebugger::OnRunMainClass()
{
    if (g_buildState.m_bBuilding || m_bCompiling || m_pSession->IsActive())
        return;
    const QString mainClass = MainClassPath();
    if (mainClass.isEmpty())
        return;
    std::optional<QStringList> environment;
    const JavaCommand command = ProjectCommand(mainClass, &environment);
    ShowPane(m_pConsole);
    if (!command.refusal.isEmpty() || command.program.isEmpty()) {
        m_pConsole->Start(ChildSpec{}, QString());
        m_pConsole->AppendNote(!command.refusal.isEmpty()
                                   ? command.refusal
                                   : CJavaToolchain::MissingToolMessage(JavaTool::Interpreter));
        return;
    }
    ChildSpec spec;
    spec.program = command.program;
    spec.args = command.args;
    spec.workDir = command.workDir;
    spec.environment = environment;
    m_pConsole->Start(spec,
                      CJavaToolchain::ToolName(command.tool) + u' ' + command.args.join(u' '));
    m_pConsole->InputLine()->setFocus();
}

void CDebugger::OnUpdateRunMainClass(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!g_buildState.m_bBuilding && !m_bCompiling && !m_pSession->IsActive() &&
                   !MainClassPath().isEmpty());
}

// ---- a stopped program ----

void CDebugger::OnStopped(const DebugStop& stop)
{
    if (stop.reason == u"exception")
        m_pConsole->AppendNote(
            QStringLiteral("Stopped: %1 was thrown and nothing catches it.").arg(stop.detail));
    m_pCallStack->ShowFrames(stop.frames);
    if (!stop.frames.empty())
        ShowFrame(stop.frames.front(), true);
    else
        ShowFrame(DebugFrame{0, {}, {}, stop.source, stop.nLine}, true);
    m_pVariables->ShowFrame(0);
    ShowPane(m_pVariables);
    if (g_pMainFrame)
        g_pMainFrame->SetStatusText(
            QStringLiteral("Stopped at %1:%2").arg(stop.source.section(u'/', -1)).arg(stop.nLine));
}

void CDebugger::ShowFrame(const DebugFrame& frame, bool bCurrent)
{
    const QString path = FileOfSource(frame.source);
    if (path.isEmpty() || !g_pMainFrame || frame.nLine <= 0)
        return;
    CDravoltView* pView = g_pMainFrame->OpenEditor(path);
    if (!pView)
        return;
    Notice();
    if (CFrameWnd* pFrame = pView->GetParentFrame())
        pFrame->ActivateFrame();
    const int nLine = frame.nLine - 1;
    if (bCurrent) {
        ClearStoppedLine();
        CBreakpoints::DefineMarkers(pView);
        pView->markerAdd(nLine, CBreakpoints::kCurrentLineMarker);
        pView->markerAdd(nLine, CBreakpoints::kCurrentLineBackground);
        CBreakpoints::DefineMarkers(pView);
        m_pStoppedEditor = pView;
        m_nStoppedLine = nLine;
    }
    PlaceEditorCaret(pView, nLine, 0);
    pView->setFocus();
}

void CDebugger::ClearStoppedLine()
{
    if (m_pStoppedEditor) {
        m_pStoppedEditor->markerDeleteAll(CBreakpoints::kCurrentLineMarker);
        m_pStoppedEditor->markerDeleteAll(CBreakpoints::kCurrentLineBackground);
    }
    m_pStoppedEditor = nullptr;
    m_nStoppedLine = -1;
}

void CDebugger::OnEnded()
{
    ClearStoppedLine();
    m_pVariables->Clear();
    m_pCallStack->ShowFrames({});
    m_sent.clear();
    for (const CBreakpoints::Entry& entry : m_breakpoints.Entries())
        m_breakpoints.SetState(entry.nId, QString());
    if (g_pMainFrame)
        g_pMainFrame->SetStatusText(QStringLiteral("For Help, press F1"));
}
