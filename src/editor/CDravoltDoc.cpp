#include "CDravoltDoc.h"

#include "CDravoltView.h"

CDravoltDoc::CDravoltDoc() = default;

void CDravoltDoc::Serialize(CArchive& ar)
{
    if (auto* pView = dynamic_cast<CDravoltView*>(GetFirstView()))
        pView->Serialize(ar);
}

BOOL CDravoltDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}
