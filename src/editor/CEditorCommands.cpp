#include "CEditorCommands.h"

#include "CEditorPlaces.h"
#include "CTabsDlg.h"
#include "IEditorOptions.h"
#include "IEditorRegistry.h"
#include "resources/Resource.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"

namespace
{
const CmdEntry<CEditorCommands> kEditorCommands[] = {
    {ID_OPTIONS_FONT, &CEditorCommands::OnOptionsFont, nullptr},
    {ID_OPTIONS_SYNTAX_COLOURING, &CEditorCommands::OnOptionsSyntaxColouring,
     &CEditorCommands::OnUpdateOptionsSyntaxColouring},
    {ID_OPTIONS_LINE_NUMBERS, &CEditorCommands::OnOptionsLineNumbers,
     &CEditorCommands::OnUpdateOptionsLineNumbers},
    {ID_OPTIONS_TABS, &CEditorCommands::OnOptionsTabs, nullptr},
    {ID_INDICATOR_LINEENDS, nullptr, &CEditorCommands::OnUpdateFilePane},
    {ID_INDICATOR_ENCODING, nullptr, &CEditorCommands::OnUpdateFilePane},
};
} // namespace

BOOL CEditorCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CEditorCommands>(this, kEditorCommands, nID, pCmdUI);
}

void CEditorCommands::OnOptionsFont()
{
    LOGFONT current = m_options.EditorFont();
    if (!AfxGetPrompts()->ChooseFont(current, true))
        return;
    m_options.SetEditorFont(current);
}

void CEditorCommands::OnOptionsSyntaxColouring()
{
    m_options.SetSyntaxColouring(!m_options.SyntaxColouring());
}

void CEditorCommands::OnUpdateOptionsSyntaxColouring(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_options.SyntaxColouring());
}

void CEditorCommands::OnOptionsLineNumbers()
{
    m_options.SetLineNumbers(!m_options.LineNumbers());
}

void CEditorCommands::OnUpdateOptionsLineNumbers(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_options.LineNumbers());
}

void CEditorCommands::OnOptionsTabs()
{
    // The dialog belongs to the window once it is up.
    IEditorRegistry* pWindow = CEditorPlaces::Registry();
    CTabsDlg dlg(pWindow && pWindow->IsWindowUp() ? pWindow->Frame() : nullptr);
    const IndentStyle tabs = m_options.Tabs();
    dlg.m_nTabWidth = tabs.nTabWidth;
    dlg.m_bUseTabs = tabs.bUseTabs;
    if (dlg.DoModal() != IDOK)
        return;
    m_options.SetTabs(IndentStyle{dlg.m_nTabWidth, dlg.m_bUseTabs});
}

void CEditorCommands::OnUpdateFilePane(CCmdUI* pCmdUI)
{
    // No editor is active: no file to describe.
    pCmdUI->SetText(QString());
    pCmdUI->Enable(FALSE);
}
