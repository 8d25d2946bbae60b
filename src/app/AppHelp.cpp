// The application's help commands: the help file's topics, the help file setup, and the
// information dialogs.

#include "CAboutDlg.h"
#include "CDravoltApp.h"
#include "CHelpPathDlg.h"
#include "CMainFrame.h"
#include "CSupportDlg.h"

#include "framework/WinHelp.h"

void CDravoltApp::OnHelpSearch()
{
    ::WinHelp(m_pMainWnd, m_szHelpPath, HELP_FINDER, QString());
}

void CDravoltApp::OnUpdateHelpSearch(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CDravoltApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

// The dialog stores the path itself when it is left with OK.
void CDravoltApp::OnHelpSetup()
{
    CHelpPathDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

void CDravoltApp::OnHelpSupport()
{
    CSupportDlg dlg(m_pMainWnd);
    dlg.DoModal();
}
