#pragma once

// The search across files in the main window: its Search Results pane in the panes
// area (from the first search on) and its commands on the frame's route, for the
// window's life.

#include <functional>
#include <memory>

class CMDIFrameWnd;
class CSearchCommands;
class CSearchResultsWnd;
class ISearchHost;

class CSearch
{
public:
    // Makes the search's host over the window: given the pane, and what brings the pane
    // forward in the window's panes.
    using HostFactory = std::function<std::unique_ptr<ISearchHost>(CSearchResultsWnd& pane,
                                                                   std::function<void()> showPane)>;

    CSearch(CMDIFrameWnd& frame, const HostFactory& makeHost);
    ~CSearch();
    CSearch(const CSearch&) = delete;
    CSearch& operator=(const CSearch&) = delete;

    CSearchResultsWnd& Pane() const { return *m_pPane; }
    CSearchCommands& Commands() const { return *m_pCommands; }

private:
    CMDIFrameWnd& m_frame;
    // Owned by the panes area once added to it, by this object before.
    CSearchResultsWnd* m_pPane = nullptr;
    bool m_bPaneAdded = false;
    std::unique_ptr<ISearchHost> m_pHost;
    std::unique_ptr<CSearchCommands> m_pCommands;
};
