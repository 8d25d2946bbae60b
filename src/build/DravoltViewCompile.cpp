// The editor's Compile command.

#include "BuildState.h"
#include "editor/CDravoltView.h"

#include "framework/CDocument.h"
#include "framework/SplitPath.h"

void CDravoltView::OnUpdateCompile(CCmdUI* pCmdUI)
{
    const CDocument* pDoc = GetDocument();
    const bool bJava = pDoc && ExtEquals(SplitPath(pDoc->GetPathName()).ext, ".java");
    pCmdUI->Enable(bJava && !g_buildState.m_bBuilding);
}

// The compile itself comes with the build work.
void CDravoltView::OnCompile() {}
