#include "StatusLineColumn.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>

StatusLineColumn StatusLineColumnOf(QsciScintillaBase& widget)
{
    const long nAnchor = widget.SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    const long nCaret = widget.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long nEnd = std::max(nAnchor, nCaret);
    const long nLine =
        widget.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<uintptr_t>(nEnd));
    const long nCaretLine = widget.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                 static_cast<uintptr_t>(nCaret));
    const long nLineStart = widget.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                 static_cast<uintptr_t>(nCaretLine));
    // In UTF-8 every byte but a continuation byte starts a character; counted in place,
    // as Scintilla's own count takes tens of milliseconds on a line of megabytes.
    long nColumn = nEnd - nLineStart;
    if (widget.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == QsciScintillaBase::SC_CP_UTF8 &&
        nColumn > 0) {
        const auto* pText = reinterpret_cast<const unsigned char*>(widget.SendScintilla(
            QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<uintptr_t>(nLineStart), nColumn));
        nColumn = static_cast<long>(std::count_if(
            pText, pText + nColumn, [](unsigned char b) { return (b & 0xC0) != 0x80; }));
    }
    return {static_cast<int>(nLine + 1), static_cast<int>(nColumn + 1)};
}
