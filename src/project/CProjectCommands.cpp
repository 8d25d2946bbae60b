#include "CProjectCommands.h"

#include "CProject.h"
#include "CProjectView.h"
#include "app/CDravoltApp.h"
#include "build/BuildState.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/SplitPath.h"

namespace
{
const CmdEntry<CProjectCommands> kProjectCommands[] = {
    {ID_PROJECT_ADDFILE, &CProjectCommands::OnAddFile, &CProjectCommands::OnUpdateAddFile},
    {ID_PROJECT_ADDFOLDER, &CProjectCommands::OnAddFolder, &CProjectCommands::OnUpdateAddFile},
    {ID_PROJECT_DELETEFILE, &CProjectCommands::OnDeleteFile, &CProjectCommands::OnUpdateDeleteFile},
    {ID_PROJECT_MAINCLASS, &CProjectCommands::OnMainClass, &CProjectCommands::OnUpdateMainClass},
    {ID_PROJECT_MAINHTML, &CProjectCommands::OnMainHTML, &CProjectCommands::OnUpdateMainHTML},
};
const CmdEntry<CProjectCommands> kViewCommands[] = {
    {ID_VIEW_BY_PACKAGE, &CProjectCommands::OnViewByPackage,
     &CProjectCommands::OnUpdateViewByPackage},
};

const char kTreeSection[] = "ProjectTree";
const char kByPackageEntry[] = "ByPackage";
} // namespace

bool CProjectCommands::IsByPackageRemembered()
{
    return g_pApp && g_pApp->GetProfileInt(QLatin1String(kTreeSection),
                                           QLatin1String(kByPackageEntry), 0) != 0;
}

void CProjectCommands::OnViewByPackage()
{
    CProjectView* pTree = GetTree();
    if (!pTree)
        return;
    pTree->SetByPackage(!pTree->IsByPackage());
    if (g_pApp)
        g_pApp->WriteProfileInt(QLatin1String(kTreeSection), QLatin1String(kByPackageEntry),
                                pTree->IsByPackage() ? 1 : 0);
}

void CProjectCommands::OnUpdateViewByPackage(CCmdUI* pCmdUI)
{
    const CProjectView* pTree = GetTree();
    pCmdUI->Enable(pTree != nullptr);
    pCmdUI->SetCheck(pTree && pTree->IsByPackage());
}

BOOL CProjectCommands::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    if (DispatchCmd<CProjectCommands>(this, kViewCommands, nID, pCmdUI))
        return TRUE;
    // Another pane that was clicked last (the output pane) and no editor: the commands
    // are not for it.
    CMDIFrameWnd* pFrame = g_pApp ? g_pApp->GetMainFrame() : nullptr;
    const CView* pActive = pFrame ? pFrame->GetActiveView() : nullptr;
    if (!pFrame || (!pFrame->MDIGetActive() && pActive && pActive != GetTree()))
        return FALSE;
    return DispatchCmd<CProjectCommands>(this, kProjectCommands, nID, pCmdUI);
}

CProject* CProjectCommands::GetOpenProject()
{
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    return pProject && pProject->m_bOpen ? pProject : nullptr;
}

CProjectView* CProjectCommands::GetTree()
{
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    return pProject ? dynamic_cast<CProjectView*>(pProject->GetFirstView()) : nullptr;
}

bool CProjectCommands::EditorEntry(POSITION& pos, QString& name)
{
    CProject* pProject = GetOpenProject();
    CMDIFrameWnd* pFrame = g_pApp ? g_pApp->GetMainFrame() : nullptr;
    CMDIChildWnd* pChild = pFrame ? pFrame->MDIGetActive() : nullptr;
    CDocument* pDoc = pChild ? pChild->GetActiveDocument() : nullptr;
    if (!pProject || !pDoc || pDoc->GetPathName().isEmpty())
        return false;
    pos = pProject->m_fileList.Find(pDoc->GetPathName());
    if (!pos)
        return false;
    name = SplitPath(pDoc->GetPathName()).NameWithExt();
    return true;
}

void CProjectCommands::OnAddFile()
{
    if (CProjectView* pTree = GetTree())
        pTree->OnAddFile();
}

void CProjectCommands::OnAddFolder()
{
    if (CProjectView* pTree = GetTree())
        pTree->OnAddFolder();
}

void CProjectCommands::OnUpdateAddFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() && GetTree() && !g_buildState.m_bBuilding);
}

void CProjectCommands::OnDeleteFile()
{
    POSITION pos;
    QString name;
    if (GetOpenProject() && EditorEntry(pos, name))
        GetOpenProject()->RemoveFile(pos);
}

void CProjectCommands::OnUpdateDeleteFile(CCmdUI* pCmdUI)
{
    POSITION pos;
    QString name;
    pCmdUI->Enable(!g_buildState.m_bBuilding && EditorEntry(pos, name));
}

void CProjectCommands::ChooseMainFile(QString& member)
{
    POSITION pos;
    QString name;
    CProject* pProject = GetOpenProject();
    if (!pProject || !EditorEntry(pos, name))
        return;
    // Choosing the current main file again clears it, as in the tree.
    if (name.compare(member, Qt::CaseInsensitive) == 0)
        member.clear();
    else
        member = name;
    pProject->SetModifiedFlag(TRUE);
    pProject->UpdateAllViews(nullptr, CProject::kHintMainFiles);
}

void CProjectCommands::OnMainClass()
{
    if (CProject* pProject = GetOpenProject())
        ChooseMainFile(pProject->m_strMainClass);
}

void CProjectCommands::OnUpdateMainClass(CCmdUI* pCmdUI)
{
    POSITION pos;
    QString name;
    pCmdUI->Enable(!g_buildState.m_bBuilding && EditorEntry(pos, name) &&
                   ExtEquals(SplitPath(name).ext, ".java"));
}

void CProjectCommands::OnMainHTML()
{
    if (CProject* pProject = GetOpenProject())
        ChooseMainFile(pProject->m_strMainHTML);
}

void CProjectCommands::OnUpdateMainHTML(CCmdUI* pCmdUI)
{
    // As in the tree, a build in progress does not stop the choice of the page.
    POSITION pos;
    QString name;
    pCmdUI->Enable(EditorEntry(pos, name) && ExtEquals(SplitPath(name).ext, ".html"));
}
