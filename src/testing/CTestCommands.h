#pragma once

// Run Tests (Build menu): the project's sources compiled with JUnit on the class path by
// the debugger's compile, then the tests run through CTestRun and shown in the Tests
// pane, which joins the panes area with the first run; what the tests print goes to
// the Console. On the frame's route for the window's life.

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CDebugger;
class CMDIFrameWnd;
class CTestRun;
class CTestsWnd;

class CTestCommands : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    CTestCommands(CMDIFrameWnd& frame, CDebugger& debugger);
    ~CTestCommands() override;
    CTestCommands(const CTestCommands&) = delete;
    CTestCommands& operator=(const CTestCommands&) = delete;
    static CTestCommands* Instance() { return s_pInstance; }

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnRunTests();
    void OnUpdateRunTests(CCmdUI* pCmdUI);
    // The project's JUnit tests, or those that selectors name (--class, --method).
    void RunTests(const QStringList& selectors);

    CTestsWnd* Tests() const { return m_pTests; }
    CTestRun* TestRun() const { return m_pTestRun.get(); }

private:
    bool CanRunTests() const;
    void GoTo(const QString& source, int nLine);

    static CTestCommands* s_pInstance;
    CMDIFrameWnd& m_frame;
    CDebugger& m_debugger;
    CTestsWnd* m_pTests; // the panes area's once added
    bool m_bPaneAdded = false;
    std::unique_ptr<CTestRun> m_pTestRun;
};
