#include "CProjectCommands.h"

#include "CNewClassDlg.h"
#include "CProject.h"
#include "CProjectSettingsDlg.h"
#include "CProjectView.h"
#include "IProjectHost.h"
#include "JavaClassFile.h"
#include "JavaPackage.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CFrameWnd.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"
#include "framework/CWinApp.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// Whatever window is active.
const CmdEntry<CProjectCommands> kFileCommands[] = {
    {ID_PROJECT_NEW, &CProjectCommands::OnNewProject, &CProjectCommands::OnUpdateNewProject},
    {ID_PROJECT_CLOSE, &CProjectCommands::OnCloseProject, &CProjectCommands::OnUpdateCloseProject},
    {ID_PROJECT_OPEN, &CProjectCommands::OnOpenProject, &CProjectCommands::OnUpdateOpenProject},
    {ID_PROJECT_SETTINGS, &CProjectCommands::OnProjectSettings,
     &CProjectCommands::OnUpdateProjectSettings},
};
// While an editor is active or no view is.
const CmdEntry<CProjectCommands> kProjectCommands[] = {
    {ID_PROJECT_ADDFILE, &CProjectCommands::OnAddFile, &CProjectCommands::OnUpdateAddFile},
    {ID_PROJECT_ADDFOLDER, &CProjectCommands::OnAddFolder, &CProjectCommands::OnUpdateAddFile},
    {ID_PROJECT_DELETEFILE, &CProjectCommands::OnDeleteFile, &CProjectCommands::OnUpdateDeleteFile},
    {ID_PROJECT_MAINCLASS, &CProjectCommands::OnMainClass, &CProjectCommands::OnUpdateMainClass},
    {ID_PROJECT_MAINHTML, &CProjectCommands::OnMainHTML, &CProjectCommands::OnUpdateMainHTML},
};
const CmdEntry<CProjectCommands> kViewCommands[] = {
    {ID_FILE_NEW_CLASS, &CProjectCommands::OnNewClass, &CProjectCommands::OnUpdateNewClass},
    {ID_VIEW_BY_PACKAGE, &CProjectCommands::OnViewByPackage,
     &CProjectCommands::OnUpdateViewByPackage},
};

const char kTreeSection[] = "ProjectTree";
const char kByPackageEntry[] = "ByPackage";
} // namespace

// --- New, Open and Close Project, Settings ------------------------------------------

void CProjectCommands::ChooseAndOpenProject(const QString& title, BOOL bCreate)
{
    CProject* pProject = GetProject();
    if (!pProject)
        return;
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.title = title;
    request.defExt = QStringLiteral("vesk");
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    request.filter = QStringLiteral("Vesk Files (*.vesk)|*.vesk|All Files (*.*)|*.*||");
    if (!AfxPromptFileName(request, FolderKind::Projects))
        return;
    // A folder, a pipe or a device is refused before the open project is closed.
    if (CDocument::ReportIfNotRegular(request.pathName))
        return;
    if (pProject->m_bOpen && !pProject->CloseProject())
        return;
    pProject->OpenProject(request.pathName, bCreate);
}

void CProjectCommands::OnNewProject()
{
    ChooseAndOpenProject(QStringLiteral("New Project"), TRUE);
}

void CProjectCommands::OnUpdateNewProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!ProjectBuildRunning());
}

void CProjectCommands::OnOpenProject()
{
    ChooseAndOpenProject(QStringLiteral("Open Project"), FALSE);
}

void CProjectCommands::OnUpdateOpenProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!ProjectBuildRunning());
}

void CProjectCommands::OnCloseProject()
{
    if (CProject* pProject = GetOpenProject())
        pProject->CloseProject();
}

void CProjectCommands::OnUpdateCloseProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() && !ProjectBuildRunning());
}

void CProjectCommands::OnProjectSettings()
{
    CProject* pProject = GetOpenProject();
    if (!pProject)
        return;
    CProjectSettingsDlg dialog(pProject->Settings(), QFileInfo(pProject->m_strPath).absolutePath(),
                               AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr);
    // A file that cannot be written keeps the dialog's choices in it for another try.
    while (dialog.DoModal() == IDOK) {
        QString error;
        if (pProject->SetSettings(dialog.Settings(), &error))
            return;
        AfxMessageBox(
            AfxLoadString(IDS_SETTINGS_UNWRITABLE)
                .arg(DisplayFileName(CProjectSettings::FilePath(pProject->m_strPath)), error),
            MB_OK | MB_ICONEXCLAMATION);
    }
}

void CProjectCommands::OnUpdateProjectSettings(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() != nullptr);
}

// --- New Class ---------------------------------------------------------------------

void CProjectCommands::NewClassPlace(QString& root, QString& package)
{
    CProject* pProject = GetOpenProject();
    root = pProject ? SplitPath(pProject->m_strPath).DriveDir() : QString();
    package.clear();
    // The file the new class goes beside: the tree's selected one while the tree has the
    // keyboard, else the active editor's, else the project's first source.
    QString beside;
    CProjectView* pTree = GetTree();
    if (pTree && pTree->IsTreeActive() && pProject) {
        const QTreeWidgetItem* pItem = pTree->GetSelectedItem();
        POSITION pos;
        if (pTree->GetItemPosition(pItem, pos)) {
            beside = pProject->m_fileList.GetAt(pos);
        } else if (pItem && pItem != pTree->GetRootItem() && pItem->childCount() > 0 &&
                   pTree->GetItemPosition(pItem->child(0), pos)) {
            beside = pProject->m_fileList.GetAt(pos);
        }
    }
    CMDIFrameWnd* pFrame = AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr;
    if (beside.isEmpty() && pFrame && pFrame->MDIGetActive()) {
        if (CDocument* pDoc = pFrame->MDIGetActive()->GetActiveDocument())
            beside = pDoc->GetPathName();
    }
    for (POSITION pos = pProject ? pProject->m_fileList.GetHeadPosition() : POSITION();
         beside.isEmpty() && pos;) {
        const QString& entry = pProject->m_fileList.GetNext(pos);
        if (ExtEquals(SplitPath(entry).ext, ".java"))
            beside = entry;
    }
    if (beside.isEmpty())
        return;
    root = SplitPath(beside).DriveDir();
    if (!ExtEquals(SplitPath(beside).ext, ".java"))
        return;
    const QString declared = ReadDeclaredPackage(beside);
    if (const std::optional<QString> sourceRoot = SourceRoot(beside, declared);
        sourceRoot && !declared.isEmpty()) {
        root = *sourceRoot;
        package = declared;
    }
}

void CProjectCommands::OnNewClass()
{
    CProject* pProject = GetOpenProject();
    if (!pProject)
        return;
    QString root;
    QString package;
    NewClassPlace(root, package);
    CNewClassDlg dialog(package, root, AfxGetApp()->GetMainFrame());
    if (dialog.DoModal() != IDOK)
        return;
    const QString path = NewTypePath(root, dialog.Package(), dialog.Name());
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        AfxMessageBox(AfxLoadString(IDS_NEW_CLASS_EXISTS).arg(DisplayFileName(path)),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString indent = ProjectHost() ? ProjectHost()->IndentUnit() : QStringLiteral("\t");
    const QByteArray text =
        NewTypeText(dialog.Package(), dialog.Name(), dialog.Kind(), dialog.HasMainMethod(), indent);
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is not overwritten.
    if (!QDir().mkpath(SplitPath(path).DriveDir()) ||
        !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text) != text.size() ||
        !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        AfxMessageBox(AfxLoadString(IDS_NEW_CLASS_FAILED).arg(DisplayFileName(path), reason),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    file.close();
    if (!pProject->m_fileList.Find(path))
        pProject->AddFile(path);
    AfxGetApp()->OpenDocumentFile(path);
}

void CProjectCommands::OnUpdateNewClass(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetOpenProject() && !ProjectBuildRunning());
}

bool CProjectCommands::IsByPackageRemembered()
{
    return AfxGetApp() && AfxGetApp()->GetProfileInt(QLatin1String(kTreeSection),
                                                     QLatin1String(kByPackageEntry), 0) != 0;
}

void CProjectCommands::OnViewByPackage()
{
    CProjectView* pTree = GetTree();
    if (!pTree)
        return;
    pTree->SetByPackage(!pTree->IsByPackage());
    if (AfxGetApp())
        AfxGetApp()->WriteProfileInt(QLatin1String(kTreeSection), QLatin1String(kByPackageEntry),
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
    if (DispatchCmd<CProjectCommands>(this, kFileCommands, nID, pCmdUI))
        return TRUE;
    if (DispatchCmd<CProjectCommands>(this, kViewCommands, nID, pCmdUI))
        return TRUE;
    // Another pane that was clicked last (the output pane) and no editor: the commands
    // are not for it.
    CMDIFrameWnd* pFrame = AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr;
    const CView* pActive = pFrame ? pFrame->GetActiveView() : nullptr;
    if (!pFrame || (!pFrame->MDIGetActive() && pActive && pActive != GetTree()))
        return FALSE;
    return DispatchCmd<CProjectCommands>(this, kProjectCommands, nID, pCmdUI);
}

CProject* CProjectCommands::GetProject()
{
    return ProjectHost() ? ProjectHost()->Project() : nullptr;
}

CProject* CProjectCommands::GetOpenProject()
{
    CProject* pProject = GetProject();
    return pProject && pProject->m_bOpen ? pProject : nullptr;
}

CProjectView* CProjectCommands::GetTree()
{
    CProject* pProject = GetProject();
    return pProject ? dynamic_cast<CProjectView*>(pProject->GetFirstView()) : nullptr;
}

bool CProjectCommands::EditorEntry(POSITION& pos, QString& name)
{
    CProject* pProject = GetOpenProject();
    CMDIFrameWnd* pFrame = AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr;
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
    pCmdUI->Enable(GetOpenProject() && GetTree() && !ProjectBuildRunning());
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
    pCmdUI->Enable(!ProjectBuildRunning() && EditorEntry(pos, name));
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
    pCmdUI->Enable(!ProjectBuildRunning() && EditorEntry(pos, name) &&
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
