// The marks of the lines a compile reported on, in the editor's symbol margin.

#include "CDravoltView.h"
#include "CEditorPlaces.h"
#include "IEditorRegistry.h"

#include "framework/CDocument.h"
#include "framework/SplitPath.h"

#include <QColor>

namespace
{
// Markers of the shared buffer, and the margin that shows them.
constexpr int kErrorMarker = 20;
constexpr int kWarningMarker = 21;
constexpr int kMarkMargin = 1;
constexpr int kMarkMarginWidth = 14;
const QColor kErrorColour(0xd0, 0x20, 0x20);
const QColor kWarningColour(0xe0, 0xa0, 0x00);

void ShowMarks(CDravoltView* pView, bool bAny)
{
    pView->markerDefine(QsciScintilla::Circle, kErrorMarker);
    pView->setMarkerBackgroundColor(kErrorColour, kErrorMarker);
    pView->setMarkerForegroundColor(kErrorColour.darker(), kErrorMarker);
    pView->markerDefine(QsciScintilla::RightTriangle, kWarningMarker);
    pView->setMarkerBackgroundColor(kWarningColour, kWarningMarker);
    pView->setMarkerForegroundColor(kWarningColour.darker(), kWarningMarker);
    // The margin is shared with other marks (breakpoints): theirs stay in its mask, and
    // it stays open while any of them is there.
    const int mask = int(pView->SendScintilla(QsciScintillaBase::SCI_GETMARGINMASKN, kMarkMargin)) |
                     (1 << kErrorMarker) | (1 << kWarningMarker);
    pView->setMarginMarkerMask(kMarkMargin, mask);
    const int others = mask & ~((1 << kErrorMarker) | (1 << kWarningMarker));
    const bool bOthers = others != 0 && pView->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0L,
                                                             long(others)) >= 0;
    pView->setMarginWidth(kMarkMargin, bAny || bOthers ? kMarkMarginWidth : 0);
}
} // namespace

void CDravoltView::OnCompile()
{
    if (IEditorRegistry* pRegistry = CEditorPlaces::Registry())
        pRegistry->Compile(this);
}

void CDravoltView::SetMessageMarks(const QList<int>& errorLines, const QList<int>& warningLines)
{
    const bool bAny = !errorLines.isEmpty() || !warningLines.isEmpty();
    if (CDocument* pDoc = GetDocument()) {
        for (CView* pView : pDoc->GetViews()) {
            if (auto* pEditor = dynamic_cast<CDravoltView*>(pView))
                ShowMarks(pEditor, bAny);
        }
    } else {
        ShowMarks(this, bAny);
    }
    // The marks belong to the buffer, which every window of the document shares.
    SendScintilla(SCI_MARKERDELETEALL, static_cast<unsigned long>(kErrorMarker));
    SendScintilla(SCI_MARKERDELETEALL, static_cast<unsigned long>(kWarningMarker));
    for (const int nLine : errorLines)
        SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(nLine), long(kErrorMarker));
    for (const int nLine : warningLines)
        SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(nLine), long(kWarningMarker));
}

QList<int> CDravoltView::MessageMarks(bool bWarnings) const
{
    QList<int> lines;
    const unsigned int mask = 1u << (bWarnings ? kWarningMarker : kErrorMarker);
    for (int nLine = markerFindNext(0, mask); nLine >= 0; nLine = markerFindNext(nLine + 1, mask))
        lines << nLine;
    return lines;
}
