#pragma once

// Command tables. Each class that handles commands keeps one static table of rows
// {id, &Class::OnX, &Class::OnUpdateX} and answers OnCmdMsg by looking the id up in it.
// A row with a handler and no update handler is enabled; an id that no object on the
// route knows is disabled.

#include "CCmdUI.h"
#include "Types.h"

#include <span>

class CCmdTarget
{
public:
    virtual ~CCmdTarget() = default;

    // Executes the command (pCmdUI null) or runs its update handler. Returns TRUE when
    // this object knows the id.
    virtual BOOL OnCmdMsg(UINT /*nID*/, CCmdUI* /*pCmdUI*/) { return FALSE; }

    // The wait cursor around long operations.
    static void BeginWaitCursor();
    static void EndWaitCursor();
};

template <class T> struct CmdEntry {
    UINT nID;
    void (T::*pfnCmd)();
    void (T::*pfnUpdate)(CCmdUI*);
};

template <class T>
BOOL DispatchCmd(T* pThis, std::span<const CmdEntry<T>> table, UINT nID, CCmdUI* pCmdUI)
{
    for (const CmdEntry<T>& entry : table) {
        if (entry.nID != nID)
            continue;
        if (pCmdUI) {
            if (entry.pfnUpdate)
                (pThis->*entry.pfnUpdate)(pCmdUI);
            else if (entry.pfnCmd)
                pCmdUI->Enable(TRUE);
            else
                continue;
            return TRUE;
        }
        if (!entry.pfnCmd)
            continue;
        (pThis->*entry.pfnCmd)();
        return TRUE;
    }
    return FALSE;
}
