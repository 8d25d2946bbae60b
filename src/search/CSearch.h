#pragma once

// The search across files in the main window: its Search Results pane in the panes
// area (from the first search on) and its commands on the frame's route, for the
// window's life.

#include <memory>

class CFrameSearchHost;
class CMainFrame;
class CSearchCommands;
class CSearchResultsWnd;

class CSearch
{
public:
    explicit CSearch(CMainFrame& frame);
    ~CSearch();
    CSearch(const CSearch&) = delete;
    CSearch& operator=(const CSearch&) = delete;

    CSearchResultsWnd& Pane() const { return *m_pPane; }
    CSearchCommands& Commands() const { return *m_pCommands; }

private:
    CMainFrame& m_frame;
    // Owned by the panes area once added to it, by this object before.
    CSearchResultsWnd* m_pPane = nullptr;
    bool m_bPaneAdded = false;
    std::unique_ptr<CFrameSearchHost> m_pHost;
    std::unique_ptr<CSearchCommands> m_pCommands;
};
