#pragma once

// The code model's commands: the Options switch of live analysis, and what the editor
// asks of the model (completion, go to definition and back).

#include "framework/CCmdTarget.h"

class CLiveAnalysis;

class CAnalysisCommands : public CCmdTarget
{
public:
    explicit CAnalysisCommands(CLiveAnalysis& analysis) : m_analysis(analysis) {}
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Options > Live Analysis: on or off, kept in the profile ([Analysis] Live).
    void OnOptionsLiveAnalysis();
    void OnUpdateOptionsLiveAnalysis(CCmdUI* pCmdUI);
    // Whether the profile has live analysis on (the default).
    static bool IsEnabledInProfile();

private:
    CLiveAnalysis& m_analysis;
};
