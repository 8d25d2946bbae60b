// Typing aids of the editor: the indentation of a new line and of a closing brace typed
// first on its line, the tab settings, the brace that matches the one at the caret, and
// Go to Line.

#include "CDravoltView.h"
#include "CEditorPlaces.h"
#include "CGotoLineDlg.h"
#include "EditorText.h"
#include "IEditorRegistry.h"
#include "Indentation.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"

#include <algorithm>

namespace
{
// How far from a brace its partner is looked for, in bytes either way.
constexpr long kBraceReach = 1L << 20;

bool IsBrace(char ch)
{
    switch (ch) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}
} // namespace

IndentStyle CDravoltView::GetIndentStyle()
{
    const IEditorRegistry* pWindow = CEditorPlaces::Registry();
    return pWindow ? pWindow->EditorIndentStyle() : IndentStyle{};
}

void CDravoltView::ApplyTabSettings()
{
    const IndentStyle style = GetIndentStyle();
    setTabWidth(style.nTabWidth);
    setIndentationWidth(0); // a level is one tab width
    setIndentationsUseTabs(style.bUseTabs);
    setBackspaceUnindents(true);
}

QByteArray CDravoltView::TextRange(long nStart, long nEnd) const
{
    if (nEnd <= nStart)
        return QByteArray();
    QByteArray bytes(nEnd - nStart + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, nStart, nEnd, bytes.data());
    bytes.truncate(nEnd - nStart);
    return bytes;
}

void CDravoltView::ReplaceRange(long nStart, long nEnd, const QByteArray& bytes)
{
    SendScintilla(SCI_SETTARGETRANGE, static_cast<uintptr_t>(nStart), nEnd);
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
}

void CDravoltView::NewLineIndented()
{
    // The line end and its indentation are one step for Undo.
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_NEWLINE);
    const long nCaret = SendScintilla(SCI_GETCURRENTPOS);
    const long nLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nCaret));
    const long nLineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLine));
    const long nLineEnd = SendScintilla(SCI_GETLINEENDPOSITION, static_cast<uintptr_t>(nLine));
    if (nLine > 0 && nCaret == nLineStart) {
        const long nAboveStart =
            SendScintilla(SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLine - 1));
        const long nAboveEnd =
            SendScintilla(SCI_GETLINEENDPOSITION, static_cast<uintptr_t>(nLine - 1));
        const QByteArray above = TextRange(nAboveStart, nAboveEnd);
        const QByteArray rest = TextRange(nLineStart, nLineEnd);
        const qsizetype nBlanks = LeadingBlanks(rest).size();
        if (LeadingBlanks(above).size() == above.size()) {
            // Enter within the blanks before the code: the code keeps its column, and
            // the caret its place before it.
            ReplaceRange(nLineStart, nLineStart, above);
            SendScintilla(SCI_GOTOPOS, static_cast<uintptr_t>(nLineStart + above.size()));
        } else {
            const QByteArray indent =
                IndentForNewLine(above, QByteArrayView(rest).sliced(nBlanks), GetIndentStyle());
            ReplaceRange(nLineStart, nLineStart + static_cast<long>(nBlanks), indent);
            SendScintilla(SCI_GOTOPOS, static_cast<uintptr_t>(nLineStart + indent.size()));
        }
    }
    SendScintilla(SCI_ENDUNDOACTION);
}

void CDravoltView::OnCharAdded(int ch)
{
    if (ch != '}')
        return;
    // A closing brace that is the first thing on its line goes one level back.
    const long nCaret = SendScintilla(SCI_GETCURRENTPOS);
    const long nBrace = nCaret - 1;
    const long nLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nBrace));
    const long nLineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<uintptr_t>(nLine));
    const QByteArray before = TextRange(nLineStart, nBrace);
    if (LeadingBlanks(before).size() != before.size() || before.isEmpty())
        return;
    const QByteArray indent = IndentOneLevelLess(before, GetIndentStyle());
    ReplaceRange(nLineStart, nBrace, indent);
    SendScintilla(SCI_GOTOPOS, static_cast<uintptr_t>(nLineStart + indent.size() + 1));
}

void CDravoltView::UpdateBraceMatch()
{
    // The brace before the caret, else the one after it, and its partner.
    const long nCaret = SendScintilla(SCI_GETCURRENTPOS);
    const long nLength = SendScintilla(SCI_GETLENGTH);
    long nBrace = -1;
    if (nCaret > 0 && IsBrace(static_cast<char>(SendScintilla(SCI_GETCHARAT, nCaret - 1))))
        nBrace = nCaret - 1;
    else if (nCaret < nLength && IsBrace(static_cast<char>(SendScintilla(SCI_GETCHARAT, nCaret))))
        nBrace = nCaret;
    long nMatch = kNoMatch;
    if (nBrace >= 0) {
        // Only the text within reach of the brace is read, in place.
        const long nFrom = std::max(0L, nBrace - kBraceReach);
        const long nTo = std::min(nLength, nBrace + kBraceReach + 1);
        // The pointer comes back as the message's result.
        const auto* pText = reinterpret_cast<const char*>(SendScintilla(
            SCI_GETRANGEPOINTER, static_cast<uintptr_t>(nFrom), static_cast<long>(nTo - nFrom)));
        const long nStyle = SendScintilla(SCI_GETSTYLEAT, static_cast<uintptr_t>(nBrace));
        const qsizetype nFound =
            MatchBrace(pText, nTo - nFrom, nBrace - nFrom, kBraceReach, [&](qsizetype i) {
                return SendScintilla(SCI_GETSTYLEAT, static_cast<uintptr_t>(nFrom + i)) == nStyle;
            });
        if (nFound == kTooFar)
            nBrace = -1; // its partner is too far away to be worth showing
        else
            nMatch = nFound >= 0 ? static_cast<long>(nFrom + nFound) : kNoMatch;
    }
    if (nBrace == m_nBrace && nMatch == m_nBraceMatch)
        return;
    m_nBrace = nBrace;
    m_nBraceMatch = nMatch;
    if (nBrace >= 0 && nMatch < 0)
        SendScintilla(SCI_BRACEBADLIGHT, static_cast<uintptr_t>(nBrace));
    else
        SendScintilla(SCI_BRACEHIGHLIGHT, static_cast<uintptr_t>(nBrace), nMatch);
}

void CDravoltView::OnEditGotoLine()
{
    const long nCaretLine = SendScintilla(SCI_LINEFROMPOSITION,
                                          static_cast<uintptr_t>(SendScintilla(SCI_GETCURRENTPOS)));
    IEditorRegistry* pWindow = CEditorPlaces::Registry();
    CGotoLineDlg dlg(static_cast<int>(nCaretLine) + 1, lines(),
                     pWindow ? pWindow->Frame() : nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    SendScintilla(SCI_GOTOLINE, static_cast<uintptr_t>(dlg.m_nLine - 1));
    SendScintilla(SCI_VERTICALCENTRECARET);
    setFocus();
    UpdateLineColumn();
}
