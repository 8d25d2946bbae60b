#pragma once

// What shows a command to the user (its QAction, or a status-bar pane) as the update
// handlers see it.

#include "Types.h"

#include <QString>

class QAction;
class QLabel;

class CCmdUI
{
public:
    explicit CCmdUI(UINT nID, QAction* pAction = nullptr, QLabel* pPane = nullptr);

    UINT m_nID;

    void Enable(BOOL bOn = TRUE);
    void SetCheck(int nCheck = 1);
    void SetText(const QString& text);

    // What the update handlers decided, for tests and for the update pass.
    bool IsEnabled() const { return m_bEnabled; }
    bool IsChecked() const { return m_bChecked; }
    bool WasHandled() const { return m_bEnableChanged; }

private:
    QAction* m_pAction;
    QLabel* m_pPane;
    bool m_bEnabled = false;
    bool m_bChecked = false;
    bool m_bEnableChanged = false;
};
