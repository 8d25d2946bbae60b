// The Options menu's editor settings: Java syntax colouring, line numbers and tabs, each
// applied to every open editor and kept in the profile.

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/CTabsDlg.h"

#include "framework/CPrompts.h"

namespace
{
const char kSection[] = "Editor";
const char kSyntaxColouring[] = "SyntaxColouring";
const char kLineNumbers[] = "LineNumbers";
const char kTabWidth[] = "TabWidth";
const char kUseTabs[] = "UseTabs";

void ApplyToAllEditors()
{
    if (!g_pMainFrame)
        return;
    for (CDravoltView* pView : g_pMainFrame->Editors())
        pView->ApplyEditorOptions();
}
} // namespace

void CDravoltApp::LoadEditorOptions()
{
    const QString section = QString::fromLatin1(kSection);
    m_bSyntaxColouring =
        GetProfileInt(section, QString::fromLatin1(kSyntaxColouring), TRUE) != 0 ? TRUE : FALSE;
    m_bLineNumbers =
        GetProfileInt(section, QString::fromLatin1(kLineNumbers), TRUE) != 0 ? TRUE : FALSE;
    const int nTabWidth = GetProfileInt(section, QString::fromLatin1(kTabWidth), kDefaultTabWidth);
    m_nTabWidth = nTabWidth >= CTabsDlg::kMinTabWidth && nTabWidth <= CTabsDlg::kMaxTabWidth
                      ? nTabWidth
                      : kDefaultTabWidth;
    m_bUseTabs = GetProfileInt(section, QString::fromLatin1(kUseTabs), FALSE) != 0 ? TRUE : FALSE;
}

void CDravoltApp::OnOptionsTabs()
{
    CTabsDlg dlg(g_pMainFrame);
    dlg.m_nTabWidth = m_nTabWidth;
    dlg.m_bUseTabs = m_bUseTabs != FALSE;
    if (dlg.DoModal() != IDOK)
        return;
    m_nTabWidth = dlg.m_nTabWidth;
    m_bUseTabs = dlg.m_bUseTabs ? TRUE : FALSE;
    const QString section = QString::fromLatin1(kSection);
    WriteProfileInt(section, QString::fromLatin1(kTabWidth), m_nTabWidth);
    WriteProfileInt(section, QString::fromLatin1(kUseTabs), m_bUseTabs);
    ApplyToAllEditors();
}

void CDravoltApp::OnOptionsSyntaxColouring()
{
    m_bSyntaxColouring = !m_bSyntaxColouring;
    WriteProfileInt(QString::fromLatin1(kSection), QString::fromLatin1(kSyntaxColouring),
                    m_bSyntaxColouring);
    ApplyToAllEditors();
}

void CDravoltApp::OnUpdateOptionsSyntaxColouring(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bSyntaxColouring);
}

void CDravoltApp::OnOptionsLineNumbers()
{
    m_bLineNumbers = !m_bLineNumbers;
    WriteProfileInt(QString::fromLatin1(kSection), QString::fromLatin1(kLineNumbers),
                    m_bLineNumbers);
    ApplyToAllEditors();
}

void CDravoltApp::OnUpdateOptionsLineNumbers(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bLineNumbers);
}
