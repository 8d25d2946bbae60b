// The editor's keyword lookup: the symbol at the caret as the code model knows it, or
// the selection, or the word at the caret, looked up in the index of the help file.

#include "CDravoltView.h"
#include "CEditorPlaces.h"
#include "EditorText.h"
#include "IEditorRegistry.h"

#include "framework/WinHelp.h"
#include "help/JavaLanguageWords.h"

#include <QByteArray>
#include <QPointer>

namespace
{
// The longest keyword taken from the text, CRs included.
constexpr qsizetype kMaxKeyword = 1050;
} // namespace

void CDravoltView::OnHelpInfo()
{
    const QPointer<CDravoltView> pGuard(this);
    IEditorRegistry* pRegistry = CEditorPlaces::Registry();
    if (pRegistry && pRegistry->RequestSymbolHelp(this, [pGuard] {
            if (pGuard)
                pGuard->HelpOnWord();
        }))
        return;
    HelpOnWord();
}

void CDravoltView::HelpOnWord()
{
    const char* pText = LockBuffer();
    const qsizetype nLen = GetBufferLength();
    qsizetype nStart = SendScintilla(SCI_GETSELECTIONSTART);
    qsizetype nEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (nEnd - nStart <= 0)
        FindWordAtCaret(nStart, nEnd);
    if (nEnd - nStart > kMaxKeyword)
        nEnd = nStart + kMaxKeyword;
    nEnd = std::min(nEnd, nLen);
    if (isUtf8()) {
        // A character cut at the limit is left out whole.
        while (nEnd > nStart && nEnd < nLen &&
               (static_cast<unsigned char>(pText[nEnd]) & 0xC0) == 0x80)
            --nEnd;
    }
    QByteArray keyword(std::max<qsizetype>(nEnd - nStart, 0), Qt::Uninitialized);
    keyword.truncate(CopyWithoutCR(keyword.data(), pText + nStart, keyword.size()));

    const QString word = DecodeText(keyword.constData(), keyword.size());
    // A word of the language itself is in no class library's index: the help would only
    // offer what happens to be spelt alike (INT, FOR constants).
    if (IsJavaLanguageWord(word.trimmed())) {
        if (IEditorRegistry* pRegistry = CEditorPlaces::Registry())
            pRegistry->SetStatusText(
                QStringLiteral("\"%1\" is part of the Java language").arg(word.trimmed()));
        return;
    }
    BeginWaitCursor();
    IEditorRegistry* pRegistry = CEditorPlaces::Registry();
    ::WinHelp(pRegistry ? pRegistry->HelpOwner() : nullptr,
              pRegistry ? pRegistry->HelpPath() : QString(), HELP_KEY, word);
    EndWaitCursor();
}
