#include "CChildFrame.h"

#include <QIcon>

#include "framework/CMDIFrameWnd.h"
#include "framework/CWinApp.h"
#include "framework/Pictures.h"

CChildFrame::CChildFrame()
{
    // A Java source's frame shows the bean, not the toolkit's logo.
    setWindowIcon(AfxLoadIcon(QStringLiteral(":/icons/file_bean.xpm")));
}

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
