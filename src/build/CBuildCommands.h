#pragma once

// The build's commands on the frame's route: Compile (of the active editor), Rebuild
// All, Stop Build, Run Main Class, Run AppletViewer and Export Jar, for the project that
// the build's host names, and Next and Previous Error in the output pane. The editor's and the
// application's handlers of the same names forward to these.

#include "framework/CCmdTarget.h"

#include <functional>

class CBuildEngine;
class CCmdUI;
class CDravoltView;
class IBuildHost;

class CBuildCommands : public CCmdTarget
{
public:
    // build gives the engine, made when it is first needed.
    CBuildCommands(IBuildHost& host, std::function<CBuildEngine&()> build);

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Compile, of the active editor's source: saved first (a refused or failed save
    // compiles nothing), then compiled. Compile(pView) is the editor's own command.
    void OnCompile();
    void OnUpdateCompile(CCmdUI* pCmdUI);
    void Compile(CDravoltView* pView);

    void OnRebuildAll();
    void OnUpdateRebuildAll(CCmdUI* pCmdUI);
    void OnStopBuild();
    void OnUpdateStopBuild(CCmdUI* pCmdUI);
    void OnRunMainClass();
    void OnUpdateRunMainClass(CCmdUI* pCmdUI);
    void OnRunAppletViewer();
    void OnUpdateRunAppletViewer(CCmdUI* pCmdUI);
    // Build > Export Jar: the project's class files in a runnable jar.
    void OnExportJar();
    void OnUpdateExportJar(CCmdUI* pCmdUI);
    // Next Error and Previous Error (F4, Shift+F4): the output pane's next or previous
    // compiler message, the pane shown.
    void OnNextError();
    void OnPrevError();
    void OnUpdateNextError(CCmdUI* pCmdUI);

private:
    IBuildHost& m_host;
    std::function<CBuildEngine&()> m_build;
};
