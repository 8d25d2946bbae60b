#pragma once

// The search's host over the main window and the application's project.

#include "search/ISearchHost.h"

#include <functional>

class CMainFrame;
class CSearchResultsWnd;

class CFrameSearchHost : public ISearchHost
{
public:
    // showPane brings the pane forward in the window's panes.
    CFrameSearchHost(CMainFrame& frame, CSearchResultsWnd& pane, std::function<void()> showPane);

    bool HasProject() override;
    QString ProjectFolder() override;
    QStringList ProjectFiles() override;
    std::vector<CDravoltView*> Editors() override;
    CDravoltView* ActiveEditor() override;
    CDravoltView* OpenEditor(const QString& path) override;
    void ShowEditor(CDravoltView* pView) override;
    void ShowResults() override;
    QWidget* DialogParent() override;

private:
    CMainFrame& m_frame;
    CSearchResultsWnd& m_pane;
    std::function<void()> m_showPane;
};
