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

#include "CBreakpoints.h"
#include "CDebugSession.h"

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <set>

class CCallStackWnd;
class CBreakpointsWnd;
class CConsoleWnd;
class CDravoltView;
class CVariablesWnd;
class CTestRun;
class CTestsWnd;
class QDockWidget;
class QMainWindow;
class QTabWidget;
class QsciScintilla;

class CDebugger : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    // Makes the panes, tabs of a dock of pFrame below the editors.
    explicit CDebugger(QMainWindow* pFrame);
    ~CDebugger() override;
    static CDebugger* Instance() { return s_pInstance; }

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    CDebugSession& Session() { return *m_pSession; }
    CBreakpoints& Breakpoints() { return m_breakpoints; }
    CConsoleWnd* Console() const { return m_pConsole; }
    CVariablesWnd* Variables() const { return m_pVariables; }
    CCallStackWnd* CallStack() const { return m_pCallStack; }
    CBreakpointsWnd* BreakpointsView() const { return m_pBreakpointsView; }
    // Brings a pane's dock into view.
    void ShowPane(QWidget* pPane);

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
    // Run Tests: the project's JUnit tests, or those that selectors name.
    void OnRunTests();
    void OnUpdateRunTests(CCmdUI* pCmdUI);
    void RunTests(const QStringList& selectors);
    CTestsWnd* Tests() const { return m_pTests; }
    CTestRun* TestRun() const { return m_pTestRun.get(); }
    void OnUpdateRunMainClass(CCmdUI* pCmdUI);

private:
    void Notice();
    void SyncBreakpoints();
    void StartProgram();
    void CompileSources(const QStringList& extraClassPath, std::function<void()> then);
    bool CanRunTests() const;
    void OnStopped(const DebugStop& stop);
    void OnEnded();
    void ShowFrame(const DebugFrame& frame, bool bCurrent);
    void ClearStoppedLine();
    CDravoltView* ActiveEditor() const;
    void AddPane(QWidget* pPane, const QString& title);

    static CDebugger* s_pInstance;
    QMainWindow* m_pFrame;
    CBreakpoints m_breakpoints;
    std::unique_ptr<CDebugSession> m_pSession;
    CConsoleWnd* m_pConsole;
    CVariablesWnd* m_pVariables;
    CCallStackWnd* m_pCallStack;
    CBreakpointsWnd* m_pBreakpointsView;
    CTestsWnd* m_pTests;
    std::unique_ptr<CTestRun> m_pTestRun;
    QDockWidget* m_pDock;
    QTabWidget* m_pTabs;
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
