// The application's help commands: the help file's topics, the help file setup, and the
// information dialogs.

#include "CDravoltApp.h"
#include "CMainFrame.h"

#include "framework/WinHelp.h"

void CDravoltApp::OnHelpSearch()
{
    ::WinHelp(m_pMainWnd, m_szHelpPath, HELP_FINDER, QString());
}

void CDravoltApp::OnUpdateHelpSearch(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

// The dialogs come with the help setup work; until then these show nothing.
void CDravoltApp::OnAppAbout() {}
void CDravoltApp::OnHelpSetup() {}
void CDravoltApp::OnHelpSupport() {}
