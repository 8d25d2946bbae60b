// The Options menu's editor settings that the editor commands change (CEditorCommands):
// Java syntax colouring, line numbers and tabs, each applied to every open editor and
// kept in the profile.

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/CTabsDlg.h"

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

bool CDravoltApp::SyntaxColouring() const
{
    return m_bSyntaxColouring != FALSE;
}

void CDravoltApp::SetSyntaxColouring(bool bOn)
{
    m_bSyntaxColouring = bOn ? TRUE : FALSE;
    WriteProfileInt(QString::fromLatin1(kSection), QString::fromLatin1(kSyntaxColouring),
                    m_bSyntaxColouring);
    ApplyToAllEditors();
}

bool CDravoltApp::LineNumbers() const
{
    return m_bLineNumbers != FALSE;
}

void CDravoltApp::SetLineNumbers(bool bOn)
{
    m_bLineNumbers = bOn ? TRUE : FALSE;
    WriteProfileInt(QString::fromLatin1(kSection), QString::fromLatin1(kLineNumbers),
                    m_bLineNumbers);
    ApplyToAllEditors();
}

IndentStyle CDravoltApp::Tabs() const
{
    return IndentStyle{m_nTabWidth, m_bUseTabs != FALSE};
}

void CDravoltApp::SetTabs(const IndentStyle& style)
{
    m_nTabWidth = style.nTabWidth;
    m_bUseTabs = style.bUseTabs ? TRUE : FALSE;
    const QString section = QString::fromLatin1(kSection);
    WriteProfileInt(section, QString::fromLatin1(kTabWidth), m_nTabWidth);
    WriteProfileInt(section, QString::fromLatin1(kUseTabs), m_bUseTabs);
    ApplyToAllEditors();
}
