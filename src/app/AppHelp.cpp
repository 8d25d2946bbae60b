// The application's part in help: the help commands' host (the help path, the main
// window, the Help menu's dialogs), and the handlers of the Help menu's commands, which
// forward to help's command target.

#include "CAboutDlg.h"
#include "CDravoltApp.h"
#include "CHelpPathDlg.h"
#include "CSupportDlg.h"

#include "framework/CMDIFrameWnd.h"

QString CDravoltApp::HelpPath() const
{
    return m_szHelpPath;
}

QWidget* CDravoltApp::HelpOwner()
{
    return m_pMainWnd;
}

std::unique_ptr<CDialog> CDravoltApp::MakeHelpDialog(HelpDialog kind, QWidget* pOwner)
{
    switch (kind) {
    case HelpDialog::Setup:
        return std::make_unique<CHelpPathDlg>(pOwner);
    case HelpDialog::About:
        return std::make_unique<CAboutDlg>(pOwner);
    case HelpDialog::Support:
        return std::make_unique<CSupportDlg>(pOwner);
    }
    return nullptr;
}

void CDravoltApp::OnHelpSearch()
{
    m_helpCommands.OnHelpSearch();
}

void CDravoltApp::OnUpdateHelpSearch(CCmdUI* pCmdUI)
{
    m_helpCommands.OnUpdateHelpSearch(pCmdUI);
}

void CDravoltApp::OnAppAbout()
{
    m_helpCommands.OnAppAbout();
}

void CDravoltApp::OnHelpSetup()
{
    m_helpCommands.OnHelpSetup();
}

void CDravoltApp::OnHelpSupport()
{
    m_helpCommands.OnHelpSupport();
}
