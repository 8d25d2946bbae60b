#include "CProjectView.h"

#include "CProject.h"
#include "app/CDravoltApp.h"

#include "framework/SplitPath.h"

CProjectView::CProjectView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    if (g_pApp && g_pApp->m_fontTree.GetSafeHandle())
        setFont(*g_pApp->m_fontTree.GetSafeHandle());
}

CProjectView::~CProjectView() = default;

BOOL CProjectView::OnCmdMsg(UINT, CCmdUI*)
{
    return FALSE;
}

void CProjectView::DeleteAllItems()
{
    clear();
    viewport()->update();
}

void CProjectView::OnUpdate(CView*, LPARAM, void*)
{
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    if (!pProject)
        return;
    clear();
    auto* pRoot = new QTreeWidgetItem(this, QStringList(pProject->m_strName));
    for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;) {
        const QString& entry = pProject->m_fileList.GetNext(pos);
        new QTreeWidgetItem(pRoot, QStringList(SplitPath(entry).NameWithExt()));
    }
    pRoot->sortChildren(0, Qt::AscendingOrder);
    pRoot->setExpanded(true);
}
