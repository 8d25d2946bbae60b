// The application's build and run commands: Rebuild All, Stop Build, Run Main Class and
// Run AppletViewer.

#include "BuildState.h"
#include "CCompilerProcess.h"
#include "app/CDravoltApp.h"
#include "app/CMainFrame.h"
#include "project/CProject.h"

void CDravoltApp::OnRebuildAll()
{
    if (g_pMainFrame)
        g_pMainFrame->RebuildAll(POSITION());
}

void CDravoltApp::OnUpdateRebuildAll(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && m_pProject->m_bOpen && !m_pProject->m_fileList.IsEmpty() &&
                   !g_buildState.m_bBuilding);
}

void CDravoltApp::OnStopBuild()
{
    g_buildState.m_bUserAbort = true;
    if (g_buildState.m_hProcess)
        g_buildState.m_hProcess->Terminate();
}

void CDravoltApp::OnUpdateStopBuild(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_buildState.m_bBuilding);
}

// Running comes with the build work.
void CDravoltApp::OnRunMainClass() {}

void CDravoltApp::OnUpdateRunMainClass(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && !g_buildState.m_bBuilding && m_pProject->m_bOpen &&
                   !m_pProject->m_strMainClass.isEmpty());
}

void CDravoltApp::OnRunAppletViewer() {}

void CDravoltApp::OnUpdateRunAppletViewer(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && !g_buildState.m_bBuilding && m_pProject->m_bOpen &&
                   !m_pProject->m_strMainHTML.isEmpty());
}
