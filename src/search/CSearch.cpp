#include "CSearch.h"

#include "CSearchCommands.h"
#include "CSearchResultsWnd.h"
#include "ISearchHost.h"
#include "resources/Resource.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/StringTable.h"

CSearch::CSearch(CMDIFrameWnd& frame, const HostFactory& makeHost)
    : m_frame(frame), m_pPane(new CSearchResultsWnd)
{
    // The pane joins the panes area with the first search: until then the output pane
    // has the row to itself.
    m_pHost = makeHost(*m_pPane, [this] {
        if (!m_bPaneAdded) {
            m_frame.AddPane(m_pPane, AfxLoadString(IDS_PANE_SEARCH_RESULTS));
            m_bPaneAdded = true;
        }
        m_frame.ShowPane(m_pPane);
    });
    m_pCommands = std::make_unique<CSearchCommands>(*m_pHost, *m_pPane);
    m_frame.RegisterCommandTarget(m_pCommands.get());
}

CSearch::~CSearch()
{
    m_frame.UnregisterCommandTarget(m_pCommands.get());
    m_pCommands.reset();
    if (!m_bPaneAdded)
        delete m_pPane;
}
