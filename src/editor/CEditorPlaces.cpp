#include "CEditorPlaces.h"

#include "CDravoltView.h"
#include "IEditorRegistry.h"

#include "framework/CDocument.h"
#include "framework/CMDIChildWnd.h"
#include "framework/FileCheck.h"
#include "framework/SplitPath.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace
{
IEditorRegistry* g_pRegistry = nullptr;

CDravoltView* FindOpenEditorByName(const QString& name)
{
    if (!g_pRegistry)
        return nullptr;
    for (CDravoltView* pView : g_pRegistry->Editors()) {
        const CDocument* pDoc = pView->GetDocument();
        if (pDoc && SplitPath(pDoc->GetPathName()).NameWithExt() == name)
            return pView;
    }
    return nullptr;
}
} // namespace

void CEditorPlaces::SetRegistry(IEditorRegistry* pRegistry)
{
    g_pRegistry = pRegistry;
}

IEditorRegistry* CEditorPlaces::Registry()
{
    return g_pRegistry;
}

CDravoltView* CEditorPlaces::FindEditor(const QString& path)
{
    if (!g_pRegistry)
        return nullptr;
    for (CDravoltView* pView : g_pRegistry->Editors()) {
        const CDocument* pDoc = pView->GetDocument();
        if (pDoc && pDoc->GetPathName() == path)
            return pView;
    }
    return nullptr;
}

CDravoltView* CEditorPlaces::OpenEditor(const QString& path)
{
    if (CDravoltView* pView = FindEditor(path))
        return pView;
    if (!g_pRegistry || !StatFile(path).IsRegular() || !g_pRegistry->OpenDocumentFile(path))
        return nullptr;
    return FindEditor(path);
}

CDravoltView* CEditorPlaces::FindOrOpenEditor(const QString& name)
{
    if (CDravoltView* pView = FindOpenEditorByName(name))
        return pView;
    if (!g_pRegistry)
        return nullptr;
    for (const QString& entry : g_pRegistry->ProjectFiles()) {
        if (SplitPath(entry).NameWithExt() != name)
            continue;
        if (!StatFile(entry).Exists())
            return nullptr;
        if (g_pRegistry->OpenDocumentFile(entry))
            return FindOpenEditorByName(name);
    }
    return nullptr;
}

CDravoltView* CEditorPlaces::OpenPlace(const QString& path, long nLine, int nColumn)
{
    CDravoltView* pView = OpenEditor(path);
    if (pView)
        GoToPlace(pView, nLine, nColumn);
    return pView;
}

void CEditorPlaces::GoToPlace(CDravoltView* pView, long nLine, int nColumn)
{
    if (!pView)
        return;
    if (nColumn >= 0)
        PlaceEditorCaret(pView, nLine, nColumn);
    else
        SelectEditorLine(pView, nLine);
    ShowEditor(pView);
}

void CEditorPlaces::ShowEditor(CDravoltView* pView)
{
    if (!pView)
        return;
    if (auto* pFrame = dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()))
        pFrame->ActivateFrame();
    pView->setFocus();
}

void PlaceEditorCaret(QsciScintilla* pEditor, long nLine, int nColumn)
{
    if (nLine < 0 || nLine >= pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)) {
        SelectEditorLine(pEditor, nLine);
        return;
    }
    // The column counts UTF-16 units, as javac does; the editor counts characters. A
    // column beyond the line stops at its end, not on the next line.
    QString text = pEditor->text(static_cast<int>(nLine));
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const int nUnits = std::min<int>(nColumn, static_cast<int>(text.size()));
    int nIndex = 0;
    for (int i = 0; i < nUnits; ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++nIndex;
    }
    pEditor->setCursorPosition(static_cast<int>(nLine), nIndex);
    pEditor->ensureCursorVisible();
}

void SelectEditorLine(QsciScintilla* pEditor, long nLine)
{
    const long caret = pEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (nLine < 0)
        nLine = pEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    if (nLine >= pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)) {
        pEditor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
        return;
    }
    const long start = pEditor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine);
    const long end = pEditor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, nLine);
    pEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
}
