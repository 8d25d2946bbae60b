#include "CFrameDebugHost.h"

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "build/BuildState.h"
#include "build/CBuildEngine.h"
#include "project/CProject.h"

CProject* CFrameDebugHost::OpenProject()
{
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    return pProject && pProject->m_bOpen ? pProject : nullptr;
}

bool CFrameDebugHost::IsBuilding()
{
    return ::IsBuilding();
}

void CFrameDebugHost::StopBuild()
{
    if (::IsBuilding())
        m_frame.Build().Stop();
}

bool CFrameDebugHost::SaveModifiedEditors()
{
    return m_frame.SaveModifiedEditors();
}

void CFrameDebugHost::SetStatusText(const QString& text)
{
    m_frame.SetStatusText(text);
}
