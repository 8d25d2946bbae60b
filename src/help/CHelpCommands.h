#pragma once

// The Help menu's commands on the frame's route: Search (the help file's topics), Help
// Setup, About and Support. The application's handlers of the same names forward to
// these.

#include "IHelpHost.h"

#include "framework/CCmdTarget.h"

class CCmdUI;

class CHelpCommands : public CCmdTarget
{
public:
    explicit CHelpCommands(IHelpHost& host);

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Help > Search: the help file's topics. Always enabled: with no help file set the
    // empty path goes to the help engine as it is.
    void OnHelpSearch();
    void OnUpdateHelpSearch(CCmdUI* pCmdUI);
    // The dialog stores the path itself when it is left with OK.
    void OnHelpSetup();
    void OnAppAbout();
    void OnHelpSupport();

private:
    void RunDialog(HelpDialog kind);

    IHelpHost& m_host;
};
