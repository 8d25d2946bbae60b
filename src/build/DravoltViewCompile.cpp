// The editor's Compile command.

#include "BuildState.h"
#include "CBuildEngine.h"
#include "app/CMainFrame.h"
#include "editor/CDravoltView.h"

#include "framework/CDocument.h"
#include "framework/SplitPath.h"

void CDravoltView::OnUpdateCompile(CCmdUI* pCmdUI)
{
    const CDocument* pDoc = GetDocument();
    const bool bJava = pDoc && ExtEquals(SplitPath(pDoc->GetPathName()).ext, ".java");
    // OnCompile tests the building flag again, so it does not depend on the command having been
    // disabled here.
    pCmdUI->Enable(bJava && !g_buildState.m_bBuilding);
}

void CDravoltView::OnCompile()
{
    CDocument* pDoc = GetDocument();
    if (!pDoc || g_buildState.m_bBuilding || !g_pMainFrame)
        return;
    // The compiler reads the file on disk: save first. A refused or failed save
    // compiles nothing.
    if (pDoc->IsModified()) {
        if (pDoc->GetPathName().isEmpty() && !pDoc->SaveModified())
            return;
        if (!pDoc->DoFileSave())
            return;
    }
    // The path is asked for after the save, as a new document has none before it.
    g_pMainFrame->Build().Compile(pDoc->GetPathName());
}
