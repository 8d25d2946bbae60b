#include "CChildFrame.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CWinApp.h"

CChildFrame::CChildFrame() = default;

void CChildFrame::OnSize()
{
    // The main window's caption follows every size and state change of an editor:
    // now, and once more when the editor area has finished its own part of the change.
    CWinApp* pApp = AfxGetApp();
    CMDIFrameWnd* pMain = pApp ? pApp->GetMainFrame() : nullptr;
    if (!pMain)
        return;
    pMain->OnUpdateFrameTitle(TRUE);
    pMain->RequestUpdate();
}
