/*
 * Ties a view to its document and its frame: destruction leaves the document, and the frame is
 * found by climbing the widget parents.
 */
#include "CView.h"

#include "CDocument.h"
#include "CFrameWnd.h"

#include <QWidget>

CView::~CView()
{
    DetachFromDocument();
}

void CView::DetachFromDocument()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame()
{
    for (QWidget* w = GetWnd() ? GetWnd()->parentWidget() : nullptr; w; w = w->parentWidget()) {
        // The nearest enclosing frame wins.
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, void*) {}
