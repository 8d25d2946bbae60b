// The main window's part in a build: completion of a compile, Rebuild All, error
// navigation.

#include "BuildState.h"
#include "app/CMainFrame.h"

// The build engine comes with the compile work; until then a build ends at once.
void CMainFrame::RebuildAll(POSITION)
{
    g_buildState.m_bBuilding = false;
}

LRESULT CMainFrame::OnBuildFinished(WPARAM, LPARAM)
{
    g_buildState.m_bBuilding = false;
    return 0;
}

LRESULT CMainFrame::OnBuildNext(WPARAM, LPARAM)
{
    RebuildAll(g_buildState.m_posNextFile);
    return 0;
}

LRESULT CMainFrame::OnOutputText(WPARAM, LPARAM)
{
    return 0;
}

CDravoltView* CMainFrame::FindOrOpenEditor(const QString&)
{
    return nullptr;
}
