/*
 * Passes an update handler's decisions on to the action or pane it was given.
 */
#include "CCmdUI.h"

#include <QAction>
#include <QLabel>

CCmdUI::CCmdUI(UINT nID, QAction* pAction, QLabel* pPane)
    : m_nID(nID), m_pAction(pAction), m_pPane(pPane)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn != FALSE;
    // Set when disabling too: it records that a decision was made.
    m_bEnableChanged = true;
    if (m_pAction)
        m_pAction->setEnabled(m_bEnabled);
    if (m_pPane)
        m_pPane->setEnabled(m_bEnabled);
}

void CCmdUI::SetCheck(int nCheck)
{
    m_bChecked = nCheck != 0;
    if (m_pAction) {
        // Comes first, as Qt shows checks only on checkable actions.
        m_pAction->setCheckable(true);
        m_pAction->setChecked(m_bChecked);
    }
}

void CCmdUI::SetText(const QString& text)
{
    if (m_pAction)
        m_pAction->setText(text);
    if (m_pPane)
        m_pPane->setText(text);
}
