/*
 * Finds the document through the active view and sets the caption through OnSetText, which a frame
 * can override to change the text.
 */
#include "CFrameWnd.h"

#include "CView.h"

#include <QWidget>

CDocument* CFrameWnd::GetActiveDocument() const
{
    const CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::SetWindowText(const QString& text)
{
    OnSetText(text);
}

void CFrameWnd::OnSetText(const QString& text)
{
    if (QWidget* w = GetFrameWidget())
        w->setWindowTitle(text);
}
