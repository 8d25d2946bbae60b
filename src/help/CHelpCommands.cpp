#include "CHelpCommands.h"

#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CDialog.h"
#include "framework/WinHelp.h"

namespace
{
const CmdEntry<CHelpCommands> kHelpCommands[] = {
    {ID_APP_ABOUT, &CHelpCommands::OnAppAbout, nullptr},
    {ID_HELP_INDEX, &CHelpCommands::OnHelpSearch, &CHelpCommands::OnUpdateHelpSearch},
    {ID_OPTIONS_HELPSETUP, &CHelpCommands::OnHelpSetup, nullptr},
    {ID_HELP_SUPPORT, &CHelpCommands::OnHelpSupport, nullptr},
};
} // namespace

CHelpCommands::CHelpCommands(IHelpHost& host) : m_host(host) {}

BOOL CHelpCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CHelpCommands>(this, kHelpCommands, nID, pCmdUI);
}

void CHelpCommands::OnHelpSearch()
{
    ::WinHelp(m_host.HelpOwner(), m_host.HelpPath(), HELP_FINDER, QString());
}

void CHelpCommands::OnUpdateHelpSearch(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CHelpCommands::OnHelpSetup()
{
    RunDialog(HelpDialog::Setup);
}

void CHelpCommands::OnAppAbout()
{
    RunDialog(HelpDialog::About);
}

void CHelpCommands::OnHelpSupport()
{
    RunDialog(HelpDialog::Support);
}

void CHelpCommands::RunDialog(HelpDialog kind)
{
    // Its result is not looked at: the dialog itself does what it is for.
    if (const std::unique_ptr<CDialog> pDialog = m_host.MakeHelpDialog(kind, m_host.HelpOwner()))
        pDialog->DoModal();
}
