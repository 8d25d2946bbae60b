#include "CFrameSearchHost.h"

#include "CDravoltApp.h"
#include "CMainFrame.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "project/CProject.h"
#include "search/CSearchResultsWnd.h"

#include "framework/CMDIChildWnd.h"

#include <QFileInfo>
#include <QTreeView>

namespace
{
CProject* OpenProject()
{
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    return pProject && pProject->m_bOpen ? pProject : nullptr;
}
} // namespace

CFrameSearchHost::CFrameSearchHost(CMainFrame& frame, CSearchResultsWnd& pane,
                                   std::function<void()> showPane)
    : m_frame(frame), m_pane(pane), m_showPane(std::move(showPane))
{
}

bool CFrameSearchHost::HasProject()
{
    return OpenProject() != nullptr;
}

QString CFrameSearchHost::ProjectFolder()
{
    const CProject* pProject = OpenProject();
    return pProject ? QFileInfo(pProject->m_strPath).absolutePath() : QString();
}

QStringList CFrameSearchHost::ProjectFiles()
{
    QStringList files;
    CProject* pProject = OpenProject();
    if (!pProject)
        return files;
    for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;)
        files << pProject->m_fileList.GetNext(pos);
    return files;
}

std::vector<CDravoltView*> CFrameSearchHost::Editors()
{
    return m_frame.Editors();
}

CDravoltView* CFrameSearchHost::ActiveEditor()
{
    CMDIChildWnd* pChild = m_frame.MDIGetActive();
    return pChild ? dynamic_cast<CDravoltView*>(pChild->GetActiveView()) : nullptr;
}

CDravoltView* CFrameSearchHost::OpenEditor(const QString& path)
{
    return CEditorPlaces::OpenEditor(path);
}

void CFrameSearchHost::ShowEditor(CDravoltView* pView)
{
    CEditorPlaces::ShowEditor(pView);
}

void CFrameSearchHost::ShowResults()
{
    if (m_showPane)
        m_showPane();
    // The hits take the keyboard: Enter opens the first, the arrows move among them.
    m_pane.Tree()->setFocus();
}

QWidget* CFrameSearchHost::DialogParent()
{
    return &m_frame;
}
