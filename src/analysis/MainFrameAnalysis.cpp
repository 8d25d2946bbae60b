// The main window's part in the code model: the one live analysis of its editors, and
// the command target of the model's commands.

#include "CAnalysisCommands.h"
#include "CLiveAnalysis.h"
#include "app/CMainFrame.h"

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
