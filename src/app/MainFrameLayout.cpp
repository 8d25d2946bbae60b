// The main window's panes: the outer and inner splitters, the panes area below the
// editors (the output pane first) hidden and shown with its height kept in proportion.

#include "CDravoltApp.h"
#include "CFrameDebugHost.h"
#include "CFrameSearchHost.h"
#include "CIDESplitWnd.h"
#include "CMainFrame.h"
#include "CMainSplitWnd.h"
#include "analysis/CAnalysisCommands.h"
#include "analysis/CCodeNavigation.h"
#include "analysis/CCompletion.h"
#include "analysis/CLiveAnalysis.h"
#include "analysis/COutlineView.h"
#include "analysis/CSymbolHelp.h"
#include "build/CBuildCommands.h"
#include "build/COutputWnd.h"
#include "debug/CDebugger.h"
#include "editor/CMDIClientWnd.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "search/CSearch.h"
#include "testing/CTestCommands.h"

#include "framework/CMDIChildWnd.h"
#include "framework/CPaneArea.h"
#include "framework/CView.h"
#include "framework/StringTable.h"
#include "resources/Resource.h"

#include <QApplication>
#include <QResizeEvent>
#include <QTabWidget>
#include <cmath>

BOOL CMainFrame::OnCreateClient()
{
    const int W = width();
    m_wndMainSplit = new CMainSplitWnd(this);
    m_wndMainSplit->setObjectName(QStringLiteral("mainSplit"));
    m_wndMainSplit->setChildrenCollapsible(true);
    m_wndMainSplit->ShowRowBar(m_bOutputVisible);

    m_wndIDESplit = new CIDESplitWnd(m_wndMainSplit);
    m_wndIDESplit->setObjectName(QStringLiteral("ideSplit"));
    m_wndIDESplit->setChildrenCollapsible(false);
    m_pPaneArea = new CPaneArea(m_wndMainSplit);
    m_pPaneArea->setObjectName(QStringLiteral("paneArea"));
    SetPaneArea(m_pPaneArea);
    m_wndMainSplit->addWidget(m_wndIDESplit);
    m_wndMainSplit->addWidget(m_pPaneArea);
    m_wndMainSplit->setStretchFactor(0, 0);
    m_wndMainSplit->setStretchFactor(1, 1);

    // The project tree and the active file's outline share the left column, a tab each.
    auto* pLeftTabs = new QTabWidget(m_wndIDESplit);
    pLeftTabs->setObjectName(QStringLiteral("leftTabs"));
    pLeftTabs->setDocumentMode(true);
    pLeftTabs->setAccessibleName(AfxLoadString(IDS_TAB_PROJECT) + QStringLiteral(" and ") +
                                 AfxLoadString(IDS_TAB_OUTLINE));
    m_pProjectView =
        new CProjectView(g_pApp ? g_pApp->m_fontTree.GetSafeHandle() : nullptr, pLeftTabs);
    pLeftTabs->addTab(m_pProjectView, AfxLoadString(IDS_TAB_PROJECT));
    m_pMDIClientWnd = new CMDIClientWnd(m_wndIDESplit);
    m_wndIDESplit->addWidget(pLeftTabs);
    m_wndIDESplit->addWidget(m_pMDIClientWnd);
    m_wndIDESplit->setStretchFactor(0, 0);
    m_wndIDESplit->setStretchFactor(1, 1);
    // The tree's column: a third of the editor area's two thirds of the width.
    const int treeWidth = (2 * W / 3) / 3;
    m_wndIDESplit->setSizes({treeWidth, W - treeWidth});
    SetMDIClient(m_pMDIClientWnd);

    RegisterPaneView(m_pProjectView);
    // The panes of the row below the editors, one line each.
    m_pOutputWnd = new COutputWnd(g_pApp ? g_pApp->m_fontOutput.GetSafeHandle() : nullptr);
    m_pOutputWnd->SetHost(this);
    AddPane(m_pOutputWnd, AfxLoadString(IDS_PANE_OUTPUT));
    m_pSearch = std::make_unique<CSearch>(
        *this,
        [this](CSearchResultsWnd& pane,
               std::function<void()> showPane) -> std::unique_ptr<ISearchHost> {
            return std::make_unique<CFrameSearchHost>(*this, pane, std::move(showPane));
        });
    m_pNavigation = std::make_unique<CCodeNavigation>(
        *this, Analysis(), [] { return g_pApp ? g_pApp->m_szHelpPath : QString(); });
    // The code model reads the open project's libraries as F7 does.
    Analysis().SetLibrariesSource([] {
        const CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
        return pProject && pProject->m_bOpen ? pProject->Settings().ClassPathEntries()
                                             : QStringList();
    });
    m_pCompletion = std::make_unique<CCompletion>(
        *this, Analysis(), [] { return g_pApp ? g_pApp->m_szHelpPath : QString(); });
    pLeftTabs->addTab(&m_pNavigation->Outline(), AfxLoadString(IDS_TAB_OUTLINE));
    m_pSymbolHelp = std::make_unique<CSymbolHelp>(
        Analysis(), [] { return g_pApp ? g_pApp->m_szHelpPath : QString(); });

    setCentralWidget(m_wndMainSplit);
    // The debugger before the build's commands on the route: it answers Stop Build
    // while a program is debugged.
    m_pDebugHost = std::make_unique<CFrameDebugHost>(*this);
    m_pDebugger = std::make_unique<CDebugger>(*this, *m_pDebugHost);
    m_pTestCommands = std::make_unique<CTestCommands>(*this, *m_pDebugger);
    m_pBuildCommands =
        std::make_unique<CBuildCommands>(*this, [this]() -> CBuildEngine& { return Build(); });
    RegisterCommandTarget(m_pBuildCommands.get());
    RegisterCommandTarget(&AnalysisCommands());
    UpdateOutputFocus();
    // The window's first focus is the editor area's: no pane is the active view until
    // the user picks one.
    m_pMDIClientWnd->setFocus();
    RecalcLayout();
    return TRUE;
}

void CMainFrame::UpdateOutputFocus()
{
    // The hidden row has no height but is still there: its panes must not take the
    // focus, or keys typed would go to a pane nobody sees.
    if (!m_pPaneArea)
        return;
    m_pPaneArea->SetPanesFocusable(m_bOutputVisible);
    const QWidget* pFocus = QApplication::focusWidget();
    if (m_bOutputVisible || !pFocus || !m_pPaneArea->isAncestorOf(pFocus))
        return;
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild && pChild->GetActiveView())
        pChild->GetActiveView()->GetWnd()->setFocus();
    else if (m_pProjectView)
        m_pProjectView->setFocus();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    CMDIFrameWnd::resizeEvent(event);
    RecalcLayout();
}

void CMainFrame::RecalcLayout()
{
    if (!m_wndMainSplit)
        return;
    if (!m_bOutputVisible) {
        // The upper row takes all the height, the output row none.
        m_wndMainSplit->ShowRowBar(false);
        const int total = std::max(m_wndMainSplit->height(), height());
        m_wndMainSplit->setSizes({total, 0});
    }
    if (m_pMDIClientWnd)
        m_pMDIClientWnd->update();
}

void CMainFrame::OnViewOutput()
{
    const QList<int> sizes = m_wndMainSplit->sizes();
    const int cur0 = sizes.value(0);
    const int cur1 = sizes.value(1);
    const int total = cur0 + cur1;
    if (m_bOutputVisible) {
        m_fOutputRatio = static_cast<float>(static_cast<double>(cur0 + cur1) / cur1);
        m_wndMainSplit->setSizes({total, 0});
    } else {
        const int row0 = cur0 - static_cast<int>(std::trunc(cur0 / m_fOutputRatio));
        m_wndMainSplit->setSizes({row0, total - row0});
    }
    m_bOutputVisible = !m_bOutputVisible;
    m_wndMainSplit->ShowRowBar(m_bOutputVisible);
    UpdateOutputFocus();
    RequestUpdate();
}

void CMainFrame::OnUpdateViewOutput(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_bOutputVisible);
}

void CMainFrame::ShowPaneArea()
{
    if (!m_bOutputVisible)
        OnViewOutput();
}

void CMainFrame::OnNextPaneTab()
{
    if (m_pPaneArea)
        ShowPane(m_pPaneArea->PaneAfter(+1));
}

void CMainFrame::OnPrevPaneTab()
{
    if (m_pPaneArea)
        ShowPane(m_pPaneArea->PaneAfter(-1));
}

void CMainFrame::OnUpdateNextPaneTab(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPaneArea && m_pPaneArea->PaneCount() > 1);
}
