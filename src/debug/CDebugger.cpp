#include "CDebugger.h"

#include "CBreakpointsWnd.h"
#include "CCallStackWnd.h"
#include "CConsoleWnd.h"
#include "CVariablesWnd.h"
#include "IDebugHost.h"
#include "build/CJavaToolchain.h"
#include "build/ProjectRun.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/IEditorRegistry.h"
#include "project/CProject.h"
#include "project/CProjectSettings.h"
#include "project/JavaPackage.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CWinApp.h"
#include "framework/FrameworkIds.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QFileInfo>
#include <QLineEdit>

CDebugger* CDebugger::s_pInstance = nullptr;

namespace
{
const CmdEntry<CDebugger> kDebugCommands[] = {
    {ID_DEBUG_GO, &CDebugger::OnDebugGo, &CDebugger::OnUpdateDebugGo},
    {ID_DEBUG_STOP, &CDebugger::OnDebugStop, &CDebugger::OnUpdateDebugActive},
    {ID_DEBUG_PAUSE, &CDebugger::OnPause, &CDebugger::OnUpdateRunning},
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
};

const QString kSection = QStringLiteral("Debug");
const QString kRunInConsole = QStringLiteral("RunInConsole");
const QString kBreakOnUncaught = QStringLiteral("BreakOnUncaught");

bool RunInConsoleSet()
{
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->GetProfileInt(kSection, kRunInConsole, 0) != 0;
}

// The main class's command with the project's settings; a refusal in the command's note
// when they cannot be used.
JavaCommand ProjectCommand(CProject* pProject, const QString& mainClass)
{
    QString error;
    const std::optional<JavaRunSettings> run =
        pProject ? ProjectRunSettings(pProject->Settings(), error) : JavaRunSettings();
    if (!run) {
        JavaCommand command;
        command.refusal = error;
        return command;
    }
    return CJavaToolchain::RunCommand(mainClass, *run);
}

QString DocumentPath(CDravoltView* pView)
{
    const CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    return pDoc ? pDoc->GetPathName() : QString();
}
} // namespace

CDebugger::CDebugger(CMDIFrameWnd& frame, IDebugHost& host)
    : m_frame(frame), m_host(host), m_pSession(std::make_unique<CDebugSession>()),
      m_pConsole(new CConsoleWnd), m_pVariables(new CVariablesWnd), m_pCallStack(new CCallStackWnd),
      m_pBreakpointsView(new CBreakpointsWnd(&m_breakpoints))
{
    s_pInstance = this;
    m_pVariables->SetSession(m_pSession.get());
    if (CWinApp* pApp = AfxGetApp())
        m_bUncaught = pApp->GetProfileInt(kSection, kBreakOnUncaught, 1) != 0;
    m_pSession->SetBreakOnUncaught(m_bUncaught);

    connect(&m_breakpoints, &CBreakpoints::Changed, this, [this] {
        if (!m_breakpoints.Entries().empty())
            AddPanes();
        SyncBreakpoints();
        if (!m_strProject.isEmpty())
            m_breakpoints.Save(m_strProject);
    });
    connect(m_pSession.get(), &CDebugSession::Stopped, this, &CDebugger::OnStopped);
    connect(m_pSession.get(), &CDebugSession::ThreadsListed, this, [this](const DebugStop& stop) {
        m_pCallStack->ShowThreads(stop.threads, stop.nThread);
    });
    connect(m_pSession.get(), &CDebugSession::Ended, this, &CDebugger::OnEnded);
    connect(m_pSession.get(), &CDebugSession::StateChanged, this,
            [this] { m_frame.RequestUpdate(); });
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
    // Another thread: its frames, and the variables of its innermost frame with a source.
    connect(m_pCallStack, &CCallStackWnd::ThreadChosen, this, [this](qint64 nThread) {
        m_pSession->RequestThread(nThread, [this](const std::vector<DebugFrame>& frames,
                                                  const QString& error) {
            if (!error.isEmpty())
                m_pConsole->AppendNote(QStringLiteral("Debugger: ") + error);
            m_pCallStack->ShowFrames(frames);
            const auto it = std::find_if(frames.begin(), frames.end(),
                                         [](const DebugFrame& f) { return !f.source.isEmpty(); });
            if (it != frames.end()) {
                ShowFrame(*it, false);
                m_pVariables->ShowFrame(it->nIndex);
            } else {
                m_pVariables->Clear();
            }
        });
    });
    connect(m_pBreakpointsView, &CBreakpointsWnd::GoTo, this, [](const QString& path, int nLine) {
        if (CDravoltView* pView = CEditorPlaces::OpenEditor(path)) {
            CEditorPlaces::ShowEditor(pView);
            PlaceEditorCaret(pView, nLine, 0);
        }
    });
    m_frame.RegisterCommandTarget(this);
}

CDebugger::~CDebugger()
{
    m_frame.UnregisterCommandTarget(this);
    m_breakpoints.SyncLines();
    // The program and the service end with the session.
    m_pSession.reset();
    if (!m_bPanesAdded) {
        delete m_pConsole;
        delete m_pVariables;
        delete m_pCallStack;
        delete m_pBreakpointsView;
    }
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CDebugger::AddPanes()
{
    // The panes join the area, in this order, when one of them first has something to
    // show, so that the output pane keeps the row to itself until then.
    if (m_bPanesAdded)
        return;
    m_bPanesAdded = true;
    m_frame.AddPane(m_pConsole, AfxLoadString(IDS_PANE_CONSOLE));
    m_frame.AddPane(m_pVariables, AfxLoadString(IDS_PANE_VARIABLES));
    m_frame.AddPane(m_pCallStack, AfxLoadString(IDS_PANE_CALL_STACK));
    m_frame.AddPane(m_pBreakpointsView, AfxLoadString(IDS_PANE_BREAKPOINTS));
}

void CDebugger::ShowPane(QWidget* pPane)
{
    AddPanes();
    m_frame.ShowPane(pPane);
}

CProject* CDebugger::Project() const
{
    return m_host.OpenProject();
}

bool CDebugger::IsBusy() const
{
    return m_pSession->IsActive() || m_bCompiling;
}

QString CDebugger::MainClassPath() const
{
    CProject* pProject = Project();
    QString path;
    if (pProject && !pProject->m_strMainClass.isEmpty())
        pProject->FindFileByName(pProject->m_strMainClass, path);
    return path;
}

QStringList CDebugger::ProjectLibraries() const
{
    CProject* pProject = Project();
    return pProject ? pProject->Settings().ClassPathEntries() : QStringList();
}

std::optional<QStringList> CDebugger::ProgramEnvironment() const
{
    CProject* pProject = Project();
    if (!pProject || pProject->Settings().m_environment.isEmpty())
        return std::nullopt;
    return pProject->Settings()
        .Environment(QProcessEnvironment::systemEnvironment())
        .toStringList();
}

QString CDebugger::ClassesFolder() const
{
    return m_pClasses ? m_pClasses->path() : QString();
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
    CProject* pProject = Project();
    const QString project = pProject ? pProject->m_strPath : QString();
    if (project != m_strProject) {
        m_strProject.clear(); // the load below is not a change to save
        m_attached.clear();
        m_breakpoints.Load(project);
        m_strProject = project;
    }
    m_breakpoints.SyncLines();
    IEditorRegistry* pRegistry = CEditorPlaces::Registry();
    if (!pRegistry)
        return;
    for (CDravoltView* pView : pRegistry->Editors()) {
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
    CProject* pProject = Project();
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
    CMDIChildWnd* pChild = m_frame.MDIGetActive();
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
    if (m_pSession->IsActive() || m_bCompiling || m_host.IsBuilding())
        return;
    const QString mainClass = MainClassPath();
    if (mainClass.isEmpty() || !m_host.SaveModifiedEditors())
        return;
    // The debugger's JVM starts while the sources compile.
    m_pSession->Prepare(CJavaToolchain::ToolPath(JavaTool::Interpreter));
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
    CProject* pProject = Project();
    if (!pProject)
        return;
    POSITION pos = pProject->m_fileList.GetHeadPosition();
    while (pos) {
        const QString& path = pProject->m_fileList.GetNext(pos);
        if (CJavaToolchain::IsJavaSource(path))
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
    m_frame.RequestUpdate();
}

void CDebugger::StartProgram()
{
    const QString mainClass = MainClassPath();
    const JavaCommand command = ProjectCommand(Project(), mainClass);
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
    launch.environment = ProgramEnvironment();
    launch.title = QStringLiteral("Debugging ") + args.last();
    SyncBreakpoints();
    AddPanes();
    m_pSession->Start(launch, m_pConsole);
}

void CDebugger::OnUpdateDebugGo(CCmdUI* pCmdUI)
{
    const bool bStopped = m_pSession->GetState() == CDebugSession::State::Stopped;
    pCmdUI->SetText(bStopped ? QStringLiteral("&Continue") : QStringLiteral("&Debug Main Class"));
    pCmdUI->Enable(bStopped || (!m_pSession->IsActive() && !m_bCompiling && !m_host.IsBuilding() &&
                                !MainClassPath().isEmpty()));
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

void CDebugger::OnPause()
{
    m_pSession->Pause();
}

void CDebugger::OnUpdateRunning(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pSession->GetState() == CDebugSession::State::Running);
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
    pCmdUI->Enable(CJavaToolchain::IsJavaSource(path));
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
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(kSection, kBreakOnUncaught, m_bUncaught ? 1 : 0);
    m_pSession->SetBreakOnUncaught(m_bUncaught);
}

void CDebugger::OnUpdateBreakOnException(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bUncaught);
}

void CDebugger::OnRunInConsole()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(kSection, kRunInConsole, RunInConsoleSet() ? 0 : 1);
}

void CDebugger::OnUpdateRunInConsole(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(RunInConsoleSet());
}

void CDebugger::OnStopBuild()
{
    m_host.StopBuild();
    OnDebugStop();
}

void CDebugger::OnUpdateStopBuild(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CDebugger::OnRunMainClass()
{
    if (m_host.IsBuilding() || m_bCompiling || m_pSession->IsActive())
        return;
    const QString mainClass = MainClassPath();
    if (mainClass.isEmpty())
        return;
    const JavaCommand command = ProjectCommand(Project(), mainClass);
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
    spec.environment = ProgramEnvironment();
    m_pConsole->Start(spec,
                      CJavaToolchain::ToolName(command.tool) + u' ' + command.args.join(u' '));
    m_pConsole->InputLine()->setFocus();
}

void CDebugger::OnUpdateRunMainClass(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_host.IsBuilding() && !m_bCompiling && !m_pSession->IsActive() &&
                   !MainClassPath().isEmpty());
}

// ---- a stopped program ----

void CDebugger::OnStopped(const DebugStop& stop)
{
    if (stop.reason == u"exception")
        m_pConsole->AppendNote(
            QStringLiteral("Stopped: %1 was thrown and nothing catches it.").arg(stop.detail));
    m_pCallStack->ShowStop(stop.threads, stop.nThread, stop.frames);
    if (!stop.frames.empty())
        ShowFrame(stop.frames.front(), true);
    else
        ShowFrame(DebugFrame{0, {}, {}, stop.source, stop.nLine}, true);
    m_pVariables->ShowFrame(0);
    ShowPane(m_pVariables);
    m_host.SetStatusText(
        QStringLiteral("Stopped at %1:%2").arg(stop.source.section(u'/', -1)).arg(stop.nLine));
}

void CDebugger::ShowFrame(const DebugFrame& frame, bool bCurrent)
{
    const QString path = FileOfSource(frame.source);
    if (path.isEmpty() || frame.nLine <= 0)
        return;
    CDravoltView* pView = CEditorPlaces::OpenEditor(path);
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
    m_pCallStack->Clear();
    m_sent.clear();
    for (const CBreakpoints::Entry& entry : m_breakpoints.Entries())
        m_breakpoints.SetState(entry.nId, QString());
    m_host.SetStatusText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
}
