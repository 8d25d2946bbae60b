// The application's project commands: New, Open and Close Project, and the opening of
// project files by name, also of files that come from outside (the command line, a drop).

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "project/CProject.h"
#include "project/CProjectSettingsDlg.h"
#include "project/IProjectHost.h"

#include "framework/CCmdUI.h"
#include "framework/CPrompts.h"
#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"
#include "resources/Resource.h"

#include <QFileInfo>

void CDravoltApp::ChooseAndOpenProject(const QString& title, BOOL bCreate)
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.title = title;
    request.defExt = QStringLiteral("vesk");
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    request.filter = QStringLiteral("Vesk Files (*.vesk)|*.vesk|All Files (*.*)|*.*||");
    if (!DoPromptFileName(request, FolderKind::Projects))
        return;
    // A folder, a pipe or a device is refused before the open project is closed.
    if (CDocument::ReportIfNotRegular(request.pathName))
        return;
    if (m_pProject->m_bOpen && !m_pProject->CloseProject())
        return;
    m_pProject->OpenProject(request.pathName, bCreate);
}

void CDravoltApp::OnNewProject()
{
    ChooseAndOpenProject(QStringLiteral("New Project"), TRUE);
}

void CDravoltApp::OnUpdateNewProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!ProjectBuildRunning());
}

void CDravoltApp::OnOpenProject()
{
    ChooseAndOpenProject(QStringLiteral("Open Project"), FALSE);
}

void CDravoltApp::OnUpdateOpenProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!ProjectBuildRunning());
}

void CDravoltApp::OnCloseProject()
{
    if (m_pProject->m_bOpen)
        m_pProject->CloseProject();
}

void CDravoltApp::OnUpdateCloseProject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && m_pProject->m_bOpen && !ProjectBuildRunning());
}

void CDravoltApp::OnProjectSettings()
{
    if (!m_pProject || !m_pProject->m_bOpen)
        return;
    CProjectSettingsDlg dialog(m_pProject->Settings(),
                               QFileInfo(m_pProject->m_strPath).absolutePath(), g_pMainFrame);
    // A file that cannot be written keeps the dialog's choices in it for another try.
    while (dialog.DoModal() == IDOK) {
        QString error;
        if (m_pProject->SetSettings(dialog.Settings(), &error))
            return;
        AfxMessageBox(
            AfxLoadString(IDS_SETTINGS_UNWRITABLE)
                .arg(DisplayFileName(CProjectSettings::FilePath(m_pProject->m_strPath)), error),
            MB_OK | MB_ICONEXCLAMATION);
    }
}

void CDravoltApp::OnUpdateProjectSettings(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pProject && m_pProject->m_bOpen);
}

CDocument* CDravoltApp::OpenDocumentFile(const QString& path)
{
    if (!CProject::IsProjectFile(path))
        return CWinApp::OpenDocumentFile(path);
    // Rebuild All holds a position in the project's list from one compile to the next;
    // the list is not replaced under it. The project object is still the answer, so a
    // recent-file entry stays in its list.
    if (ProjectBuildRunning()) {
        AfxMessageBox(QStringLiteral("A build is in progress. Stop it or let it end, then "
                                     "open the project again."),
                      MB_OK | MB_ICONINFORMATION);
        return m_pProject;
    }
    if (CDocument::ReportIfNotRegular(path))
        return nullptr;
    if (m_pProject->m_bOpen && !m_pProject->CloseProject())
        return m_pProject;
    m_pProject->OpenProject(path, FALSE);
    return m_pProject;
}

QString CDravoltApp::GetDialogFolder(FolderKind kind)
{
    const QString folder = CWinApp::GetDialogFolder(kind);
    // The project's folder, if its file could be made there: a project left open under
    // the name of a file that could not be created has no folder to start in.
    if (!folder.isEmpty() || !m_pProject || !m_pProject->m_bOpen ||
        !StatFile(m_pProject->m_strPath).IsRegular())
        return folder;
    return QFileInfo(m_pProject->m_strPath).absolutePath();
}

void CDravoltApp::SplitProjectAndSources(const QStringList& paths, QString& project,
                                         QStringList& sources)
{
    for (const QString& path : paths) {
        if (CProject::IsProjectFile(path))
            project = path; // one project is open at a time: the last named
        else
            sources << path;
    }
}

void CDravoltApp::OpenFiles(const QStringList& paths)
{
    // The project first: opening it closes the editors of the one before, which must not
    // take the sources named with it.
    QString project;
    QStringList sources;
    SplitProjectAndSources(paths, project, sources);
    if (!project.isEmpty())
        OpenDocumentFile(project);
    for (const QString& path : sources)
        OpenDocumentFile(path);
}
