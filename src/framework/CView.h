#pragma once

// A view shows a document in a widget. Concrete views derive from their Qt widget and
// from CView, and give the widget back through GetWnd().

#include "CCmdTarget.h"

class CDocument;
class CFrameWnd;
class QWidget;

class CView : public CCmdTarget
{
public:
    CView() = default;
    ~CView() override;

    virtual QWidget* GetWnd() = 0;
    CDocument* GetDocument() const { return m_pDocument; }

    // The frame that holds the view: its editor frame, or the main window.
    CFrameWnd* GetParentFrame();

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, void* pHint);
    // Called once when the view's window is going away, before it is deleted.
    virtual void OnDestroyView() {}

    // Leaves the document (which may then close itself, as a document without views does).
    void DetachFromDocument();

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
