// The application's part in projects: the opening of project files by name, also of
// files that come from outside (the command line, a drop), and the handlers of New, Open
// and Close Project, which forward to the project's commands.

#include "CDravoltApp.h"
#include "project/CProject.h"
#include "project/IProjectHost.h"

#include "framework/CPrompts.h"
#include "framework/FileCheck.h"

#include <QFileInfo>

// New, Open and Close Project are the project's (CProjectCommands, on the frame's route).
void CDravoltApp::OnNewProject()
{
    m_projectCommands.OnNewProject();
}

void CDravoltApp::OnUpdateNewProject(CCmdUI* pCmdUI)
{
    m_projectCommands.OnUpdateNewProject(pCmdUI);
}

void CDravoltApp::OnOpenProject()
{
    m_projectCommands.OnOpenProject();
}

void CDravoltApp::OnUpdateOpenProject(CCmdUI* pCmdUI)
{
    m_projectCommands.OnUpdateOpenProject(pCmdUI);
}

void CDravoltApp::OnCloseProject()
{
    m_projectCommands.OnCloseProject();
}

void CDravoltApp::OnUpdateCloseProject(CCmdUI* pCmdUI)
{
    m_projectCommands.OnUpdateCloseProject(pCmdUI);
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
