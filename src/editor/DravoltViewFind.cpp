// Find, Find Next, Replace and Replace All in the editor's text.

#include "CDravoltView.h"
#include "CFindReplaceDlg.h"

#include <QApplication>

namespace
{
int SearchFlags(BOOL bCase, BOOL bWord)
{
    return (bCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0) |
           (bWord ? QsciScintillaBase::SCFIND_WHOLEWORD : 0);
}
} // namespace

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
    if (!FindText(state.strFind, state.bNext, state.bCase, state.bWord))
        QApplication::beep();
}

void CDravoltView::OnUpdateNeedFind(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetBufferLength() != 0 && !CFindReplaceDlg::State().strFind.isEmpty());
}

BOOL CDravoltView::FindText(const QString& strFind, BOOL bNext, BOOL bCase, BOOL bWord)
{
    if (strFind.isEmpty())
        return FALSE;
    const QByteArray what = EncodeText(strFind);
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(SearchFlags(bCase, bWord)));
    const long nLen = GetBufferLength();
    const auto search = [&](long nFrom, long nTo) {
        SendScintilla(SCI_SETTARGETSTART, static_cast<uintptr_t>(nFrom));
        SendScintilla(SCI_SETTARGETEND, static_cast<uintptr_t>(nTo));
        return SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()),
                             what.constData());
    };
    long nFound = -1;
    if (bNext) {
        nFound = search(SendScintilla(SCI_GETSELECTIONEND), nLen);
        if (nFound < 0)
            nFound = search(0, nLen);
    } else {
        // A target that ends before it starts is searched backwards.
        nFound = search(SendScintilla(SCI_GETSELECTIONSTART), 0);
        if (nFound < 0)
            nFound = search(nLen, 0);
    }
    if (nFound < 0)
        return FALSE;
    const long nFoundEnd = SendScintilla(SCI_GETTARGETEND);
    SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(nFound), nFoundEnd);
    return TRUE;
}

BOOL CDravoltView::ReplaceSelectionAndFindNext(const QString& strFind, const QString& strReplace,
                                               BOOL bNext, BOOL bCase, BOOL bWord)
{
    if (strFind.isEmpty())
        return FALSE;
    // Only a selection that is a match is replaced; then the next one is selected.
    const QByteArray what = EncodeText(strFind);
    const long nStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long nEnd = SendScintilla(SCI_GETSELECTIONEND);
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(SearchFlags(bCase, bWord)));
    SendScintilla(SCI_SETTARGETSTART, static_cast<uintptr_t>(nStart));
    SendScintilla(SCI_SETTARGETEND, static_cast<uintptr_t>(nEnd));
    if (nEnd > nStart &&
        SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()), what.constData()) ==
            nStart &&
        SendScintilla(SCI_GETTARGETEND) == nEnd) {
        const QByteArray replacement = EncodeText(strReplace);
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                      replacement.constData());
        const long nAfter = SendScintilla(SCI_GETTARGETEND);
        SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(nAfter), nAfter);
    }
    return FindText(strFind, bNext, bCase, bWord);
}

int CDravoltView::ReplaceAll(const QString& strFind, const QString& strReplace, BOOL bCase,
                             BOOL bWord)
{
    if (strFind.isEmpty())
        return 0;
    // From the start of the text to its end, once: a replacement that holds the text
    // to find is not searched again.
    const QByteArray what = EncodeText(strFind);
    const QByteArray replacement = EncodeText(strReplace);
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(SearchFlags(bCase, bWord)));
    int nCount = 0;
    long nPos = 0;
    long nLastEnd = -1;
    SendScintilla(SCI_BEGINUNDOACTION);
    for (;;) {
        SendScintilla(SCI_SETTARGETSTART, static_cast<uintptr_t>(nPos));
        SendScintilla(SCI_SETTARGETEND, static_cast<uintptr_t>(GetBufferLength()));
        if (SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(what.size()),
                          what.constData()) < 0)
            break;
        SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                      replacement.constData());
        nLastEnd = SendScintilla(SCI_GETTARGETEND);
        nPos = nLastEnd;
        ++nCount;
    }
    SendScintilla(SCI_ENDUNDOACTION);
    if (nLastEnd >= 0)
        SendScintilla(SCI_SETSEL, static_cast<uintptr_t>(nLastEnd), nLastEnd);
    return nCount;
}
