#pragma once

// The debugger's commands and panes: Debug Main Class and Continue (F5), Stop Debugging,
// the steps, Run to Cursor, breakpoints (F9, a click in the margin), Break on Uncaught
// Exceptions, and Run Main Class in the Console; the Console, Variables, Call Stack and
// Breakpoints panes. When the program stops, its line is marked in its editor (opened
// if need be), the Call Stack shows the thread's frames and Variables the frame's.
//
// Debug Main Class compiles the project's sources with the local variables' names
// (javac -g) into a folder of its own, which comes first on the program's class path,
// so the class files of the project are not touched.
//
// Its panes join the main window's panes area the first time each is shown; its
// commands are on the frame's route (RegisterCommandTarget). It reaches the application
// through IDebugHost and the editors through the editor places.

#include "CBreakpoints.h"
#include "CDebugSession.h"

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class CCallStackWnd;
class CBreakpointsWnd;
class CConsoleWnd;
class CDravoltView;
class CMDIFrameWnd;
class CProject;
class CVariablesWnd;
class IDebugHost;
class QsciScintilla;

class CDebugger : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    // Makes the panes and puts the commands on frame's route.
    CDebugger(CMDIFrameWnd& frame, IDebugHost& host);
    ~CDebugger() override;
    CDebugger(const CDebugger&) = delete;
    CDebugger& operator=(const CDebugger&) = delete;
    static CDebugger* Instance() { return s_pInstance; }

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    CDebugSession& Session() { return *m_pSession; }
    CBreakpoints& Breakpoints() { return m_breakpoints; }
    CConsoleWnd* Console() const { return m_pConsole; }
    CVariablesWnd* Variables() const { return m_pVariables; }
    CCallStackWnd* CallStack() const { return m_pCallStack; }
    CBreakpointsWnd* BreakpointsView() const { return m_pBreakpointsView; }
    // Brings a pane into view in the panes area (adding it there the first time).
    void ShowPane(QWidget* pPane);
    IDebugHost& Host() { return m_host; }
    CMDIFrameWnd& Frame() { return m_frame; }
    // The open project, or null.
    CProject* Project() const;
    // A debug run, or the compile before a run, is going on.
    bool IsBusy() const;
    // The project's libraries, and the environment its settings give a program (none:
    // Vesk's own).
    QStringList ProjectLibraries() const;
    std::optional<QStringList> ProgramEnvironment() const;
    // The project's sources compiled with the names of their local variables (javac -g)
    // into a folder of the debugger's, with extraClassPath after the libraries; then,
    // when they compiled, then(). The compile's output is in the Console.
    void CompileSources(const QStringList& extraClassPath, std::function<void()> then);
    QString ClassesFolder() const;

    // The source's path from its source root ("com/acme/Main.java"), as class files name it.
    static QString SourceName(const QString& path);
    // The project's file that a class file's source name stands for; empty when none is.
    QString FileOfSource(const QString& source);
    // The editor line (0-based) where the program is stopped, or -1.
    int StoppedLine(QsciScintilla* pEditor) const;

    void OnDebugGo();
    void OnUpdateDebugGo(CCmdUI* pCmdUI);
    void OnDebugStop();
    void OnUpdateDebugActive(CCmdUI* pCmdUI);
    void OnPause();
    void OnUpdateRunning(CCmdUI* pCmdUI);
    void OnStepOver();
    void OnStepInto();
    void OnStepOut();
    void OnRunToCursor();
    void OnUpdateStopped(CCmdUI* pCmdUI);
    void OnToggleBreakpoint();
    void OnUpdateToggleBreakpoint(CCmdUI* pCmdUI);
    void OnClearBreakpoints();
    void OnUpdateClearBreakpoints(CCmdUI* pCmdUI);
    void OnBreakOnException();
    void OnUpdateBreakOnException(CCmdUI* pCmdUI);
    void OnRunInConsole();
    void OnUpdateRunInConsole(CCmdUI* pCmdUI);
    void OnStopBuild();
    void OnUpdateStopBuild(CCmdUI* pCmdUI);
    void OnRunMainClass();
    void OnUpdateRunMainClass(CCmdUI* pCmdUI);

private:
    void Notice();
    void SyncBreakpoints();
    void StartProgram();
    void OnStopped(const DebugStop& stop);
    void OnEnded();
    void ShowFrame(const DebugFrame& frame, bool bCurrent);
    void ClearStoppedLine();
    CDravoltView* ActiveEditor() const;
    QString MainClassPath() const;
    void AddPanes();

    static CDebugger* s_pInstance;
    CMDIFrameWnd& m_frame;
    IDebugHost& m_host;
    CBreakpoints m_breakpoints;
    std::unique_ptr<CDebugSession> m_pSession;
    CConsoleWnd* m_pConsole;
    CVariablesWnd* m_pVariables;
    CCallStackWnd* m_pCallStack;
    CBreakpointsWnd* m_pBreakpointsView;
    // The panes are the panes area's once added to it, this object's before.
    bool m_bPanesAdded = false;
    QString m_strProject; // the project whose breakpoints are shown
    std::set<QsciScintilla*> m_attached;
    // What the service was given: the id and the breakpoint as it was sent.
    std::map<int, DebugBreakpoint> m_sent;
    bool m_bUncaught = true;
    // The compile with javac -g that comes before the program runs.
    std::unique_ptr<QTemporaryDir> m_pClasses;
    QPointer<QsciScintilla> m_pStoppedEditor;
    int m_nStoppedLine = -1;
    bool m_bCompiling = false;
};
