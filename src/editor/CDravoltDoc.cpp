#include "CDravoltDoc.h"

#include "CDravoltView.h"

CDravoltDoc::CDravoltDoc() = default;

void CDravoltDoc::Serialize(CArchive& ar)
{
    if (auto* pView = dynamic_cast<CDravoltView*>(GetFirstView()))
        pView->Serialize(ar);
}

void CDravoltDoc::SetTitle(const QString& title)
{
    CDocument::SetTitle(title);
}

BOOL CDravoltDoc::OnNewDocument()
{
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}

void CDravoltDoc::SetModifiedFlag(BOOL bModified)
{
    CDocument::SetModifiedFlag(bModified);
    if (bModified)
        return;
    for (CView* pView : GetViews()) {
        auto* pEditor = dynamic_cast<CDravoltView*>(pView);
        if (pEditor && pEditor->isModified())
            pEditor->setModified(false);
    }
}
