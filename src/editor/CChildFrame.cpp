#include "CChildFrame.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CWinApp.h"

CChildFrame::CChildFrame() = default;

void CChildFrame::OnSize()
{
    // The main window's caption follows every size and state change of an editor.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->GetMainFrame())
        pApp->GetMainFrame()->OnUpdateFrameTitle(TRUE);
}
