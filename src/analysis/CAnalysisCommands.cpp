#include "CAnalysisCommands.h"

#include "CLiveAnalysis.h"
#include "resources/Resource.h"

#include "framework/CWinApp.h"

namespace
{
const char kSection[] = "Analysis";
const char kLive[] = "Live";

const CmdEntry<CAnalysisCommands> kAnalysisCommands[] = {
    {ID_OPTIONS_LIVE_ANALYSIS, &CAnalysisCommands::OnOptionsLiveAnalysis,
     &CAnalysisCommands::OnUpdateOptionsLiveAnalysis},
};
} // namespace

BOOL CAnalysisCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CAnalysisCommands>(this, kAnalysisCommands, nID, pCmdUI);
}

bool CAnalysisCommands::IsEnabledInProfile()
{
    CWinApp* pApp = AfxGetApp();
    return !pApp ||
           pApp->GetProfileInt(QString::fromLatin1(kSection), QString::fromLatin1(kLive), 1) != 0;
}

void CAnalysisCommands::OnOptionsLiveAnalysis()
{
    m_analysis.SetEnabled(!m_analysis.IsEnabled());
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(QString::fromLatin1(kSection), QString::fromLatin1(kLive),
                              m_analysis.IsEnabled() ? 1 : 0);
}

void CAnalysisCommands::OnUpdateOptionsLiveAnalysis(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_analysis.IsEnabled());
}
