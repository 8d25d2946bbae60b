// The main window's part in the code model: the one live analysis of its editors, the
// command target of the model's commands, and F1's lookup for the editors.

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "analysis/CAnalysisCommands.h"
#include "analysis/CLiveAnalysis.h"
#include "analysis/CSymbolHelp.h"

CLiveAnalysis& CMainFrame::Analysis()
{
    if (!m_pAnalysis) {
        m_pAnalysis = std::make_unique<CLiveAnalysis>();
        m_pAnalysis->SetEnabled(CAnalysisCommands::IsEnabledInProfile());
    }
    return *m_pAnalysis;
}

CAnalysisCommands& CMainFrame::AnalysisCommands()
{
    if (!m_pAnalysisCommands)
        m_pAnalysisCommands = std::make_unique<CAnalysisCommands>(Analysis());
    return *m_pAnalysisCommands;
}

bool CMainFrame::RequestSymbolHelp(CDravoltView* pView, std::function<void()> onWordRule)
{
    // A frame not loaded yet has no code model to ask.
    return g_pMainFrame == this && m_pSymbolHelp &&
           m_pSymbolHelp->Request(pView, std::move(onWordRule));
}

QString CMainFrame::HelpPath() const
{
    return g_pApp ? g_pApp->m_szHelpPath : QString();
}

QWidget* CMainFrame::HelpOwner()
{
    return g_pMainFrame == this ? this : nullptr;
}
