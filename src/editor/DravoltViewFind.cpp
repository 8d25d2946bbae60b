// Find, Find Next, Replace and Replace All in the editor's text.

#include "CDravoltView.h"
#include "CFindReplaceDlg.h"
#include "CTextFinder.h"

#include <QApplication>

#include <vector>

namespace
{
// The editor's line end, for \n in the replacement of a regular expression.
const QByteArray kLineEnd("\r\n");

} // namespace

std::unique_ptr<CTextFinder> CDravoltView::MakeFinder(const QString& strFind, BOOL bCase,
                                                      BOOL bWord, BOOL bRegex)
{
    auto pFinder = std::make_unique<CTextFinder>(
        strFind, isUtf8(), CTextFinder::Options{bCase != FALSE, bWord != FALSE, bRegex != FALSE},
        CTextFinder::ByteClassesOf(*this));
    m_strFindError = pFinder->ErrorText();
    return pFinder;
}

CFindReplaceDlg* CDravoltView::FindReplaceDialog() const
{
    CFindReplaceDlg* pDlg = CFindReplaceDlg::Instance();
    return pDlg && pDlg->Target() == this ? pDlg : nullptr;
}

void CDravoltView::OnFindReplace(bool bFindOnly)
{
    // A selection on one line is what to find; otherwise the last search.
    QString strFind = CFindReplaceDlg::State().strFind;
    const long nStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long nEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (nEnd > nStart) {
        const QString selected = DecodeText(LockBuffer() + nStart, nEnd - nStart);
        if (!selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
            strFind = selected;
    }
    CFindReplaceDlg::Open(this, bFindOnly, strFind);
}

void CDravoltView::OnEditFind()
{
    OnFindReplace(true);
}

void CDravoltView::OnEditReplace()
{
    OnFindReplace(false);
}

void CDravoltView::OnEditRepeat()
{
    const CFindReplaceDlg::SearchState& state = CFindReplaceDlg::State();
    if (!FindText(state.strFind, state.bNext, state.bCase, state.bWord, state.bRegex))
        CFindReplaceDlg::NotFound(this);
}

void CDravoltView::OnUpdateNeedFind(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetBufferLength() != 0 && !CFindReplaceDlg::State().strFind.isEmpty());
}

BOOL CDravoltView::FindText(const QString& strFind, BOOL bNext, BOOL bCase, BOOL bWord, BOOL bRegex)
{
    const std::unique_ptr<CTextFinder> pFinder = MakeFinder(strFind, bCase, bWord, bRegex);
    if (!pFinder->IsValid())
        return FALSE;
    const char* pText = LockBuffer();
    const qsizetype nLen = GetBufferLength();
    const long nStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long nEnd = SendScintilla(SCI_GETSELECTIONEND);
    // An empty match at the caret is where the last search stopped: not found again.
    const bool bCaret = nStart == nEnd;
    CTextFinder::Match match;
    bool bFound = false;
    if (bNext) {
        bFound = pFinder->FindForward(pText, nLen, nEnd, nLen, match, bCaret) ||
                 (!pFinder->HasFailed() && pFinder->FindForward(pText, nLen, 0, nLen, match));
    } else {
        bFound = pFinder->FindBackward(pText, nLen, 0, nStart, match, bCaret) ||
                 (!pFinder->HasFailed() && pFinder->FindBackward(pText, nLen, 0, nLen, match));
    }
    m_strFindError = pFinder->HasFailed() ? pFinder->ErrorText() : QString();
    if (!bFound)
        return FALSE;
    SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(match.nStart), static_cast<long>(match.nEnd));
    return TRUE;
}

BOOL CDravoltView::ReplaceSelectionAndFindNext(const QString& strFind, const QString& strReplace,
                                               BOOL bNext, BOOL bCase, BOOL bWord, BOOL bRegex)
{
    const std::unique_ptr<CTextFinder> pFinder = MakeFinder(strFind, bCase, bWord, bRegex);
    if (!pFinder->IsValid())
        return FALSE;
    // Only a selection that is a match is replaced; then the next one is selected. (An
    // empty one too, where a regular expression finds an empty match.)
    const long nStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long nEnd = SendScintilla(SCI_GETSELECTIONEND);
    const char* pText = LockBuffer();
    const qsizetype nLen = GetBufferLength();
    CTextFinder::Match match;
    if ((nEnd > nStart || bRegex) && pFinder->FindForward(pText, nLen, nStart, nEnd, match) &&
        match.nStart == nStart && match.nEnd == nEnd) {
        const QByteArray replacement =
            pFinder->Replacement(pText, match, EncodeText(strReplace), kLineEnd);
        SendScintilla(SCI_SETTARGETSTART, static_cast<uintptr_t>(nStart));
        SendScintilla(SCI_SETTARGETEND, static_cast<uintptr_t>(nEnd));
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                      replacement.constData());
        const long nAfter = SendScintilla(SCI_GETTARGETEND);
        SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(nAfter), nAfter);
    }
    return FindText(strFind, bNext, bCase, bWord, bRegex);
}

int CDravoltView::ReplaceAll(const QString& strFind, const QString& strReplace, BOOL bCase,
                             BOOL bWord, BOOL bRegex)
{
    const std::unique_ptr<CTextFinder> pFinder = MakeFinder(strFind, bCase, bWord, bRegex);
    if (!pFinder->IsValid())
        return 0;
    // The matches of the text as it is, from its start to its end: a replacement that
    // holds the text to find is not searched again.
    struct Replacement {
        qsizetype nStart;
        qsizetype nEnd;
        QByteArray bytes;
    };
    std::vector<Replacement> replacements;
    const QByteArray replace = EncodeText(strReplace);
    const char* pText = LockBuffer();
    const qsizetype nLen = GetBufferLength();
    CTextFinder::Match match;
    qsizetype nPos = 0;
    bool bNotEmpty = false;
    while (pFinder->FindForward(pText, nLen, nPos, nLen, match, bNotEmpty)) {
        replacements.push_back(
            {match.nStart, match.nEnd, pFinder->Replacement(pText, match, replace, kLineEnd)});
        // After an empty match, the next one is not empty at the same place.
        bNotEmpty = match.nEnd == match.nStart;
        nPos = match.nEnd;
    }
    m_strFindError = pFinder->HasFailed() ? pFinder->ErrorText() : QString();
    if (replacements.empty() || pFinder->HasFailed())
        return 0;
    // Replaced from the last to the first, as one step to undo: the places of those
    // before stay as they were found, and the buffer's gap moves back once over the text.
    qsizetype nGrowth = 0;
    for (const Replacement& r : replacements)
        nGrowth += r.bytes.size() - (r.nEnd - r.nStart);
    SendScintilla(SCI_BEGINUNDOACTION);
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        SendScintilla(SCI_SETTARGETSTART, static_cast<uintptr_t>(it->nStart));
        SendScintilla(SCI_SETTARGETEND, static_cast<uintptr_t>(it->nEnd));
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(it->bytes.size()),
                      it->bytes.constData());
    }
    SendScintilla(SCI_ENDUNDOACTION);
    const Replacement& last = replacements.back();
    const qsizetype nLastEnd = last.nEnd + nGrowth;
    SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(nLastEnd), static_cast<long>(nLastEnd));
    return static_cast<int>(replacements.size());
}
