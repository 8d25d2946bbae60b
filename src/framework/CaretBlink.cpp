#include "CaretBlink.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <Qsci/qsciscintillabase.h>

namespace
{
void Apply(QsciScintillaBase* pWidget, int nFlashTime)
{
    // Scintilla's period is the time the caret is on, and as long off.
    pWidget->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD,
                           static_cast<uintptr_t>(nFlashTime > 0 ? nFlashTime / 2 : 0));
}
} // namespace

void FollowDesktopCaretBlink(QsciScintillaBase* pWidget)
{
    QStyleHints* pHints = QGuiApplication::styleHints();
    Apply(pWidget, pHints->cursorFlashTime());
    QObject::connect(pHints, &QStyleHints::cursorFlashTimeChanged, pWidget,
                     [pWidget](int nFlashTime) { Apply(pWidget, nFlashTime); });
}
