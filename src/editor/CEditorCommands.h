#pragma once

// The editors' commands that no editor answers itself: the Options menu's editor font,
// syntax colouring, line numbers and tabs, and the status bar's file panes while no
// editor is active.

#include "framework/CCmdTarget.h"

class IEditorOptions;

class CEditorCommands : public CCmdTarget
{
public:
    explicit CEditorCommands(IEditorOptions& options) : m_options(options) {}
    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Options > Font: the font dialog, fixed-pitch faces only.
    void OnOptionsFont();
    void OnOptionsSyntaxColouring();
    void OnUpdateOptionsSyntaxColouring(CCmdUI* pCmdUI);
    void OnOptionsLineNumbers();
    void OnUpdateOptionsLineNumbers(CCmdUI* pCmdUI);
    // Options > Tabs: the tab width and tabs or spaces (CTabsDlg).
    void OnOptionsTabs();
    // The line ends and encoding panes with no editor active: empty and disabled.
    void OnUpdateFilePane(CCmdUI* pCmdUI);

private:
    IEditorOptions& m_options;
};
