/*
 * Builds the Support box in its constructor from fixed texts, a picture and an OK button.
 */
#include "CSupportDlg.h"

#include "framework/CPrompts.h"
#include "framework/Pictures.h"

#include <QPixmap>

CSupportDlg::CSupportDlg(QWidget* pParent) : CDialog(pParent)
{
    setWindowTitle(QStringLiteral("Support"));
    SetDialogSize(259, 94);
    // The picture is loaded for the screen's pixel ratio so that it stays sharp on scaled
    // displays.
    AddBitmap(AfxLoadBitmap(QStringLiteral(":/icons/logo.xpm"), devicePixelRatioF()), 16, 15);
    // Each line of text is a control of its own, ending at 69 + 183 = 252, inside the dialog's
    // width of 259.
    AddStatic(QStringLiteral("Questions, ideas and bug reports are welcome."), 69, 15, 183, 8);
    AddStatic(QStringLiteral("See the README of your copy of Vesk"), 90, 23, 162, 8);
    AddStatic(QStringLiteral("and the issue tracker of where you got it."), 69, 32, 183, 8);
    AddStatic(QStringLiteral("Send us a mail and you will be added to our mailing list"), 69, 47,
              183, 8);
    AddStatic(QStringLiteral("for later upgrades of Vesk."), 69, 55, 183, 8);
    AddButton(IDOK, QStringLiteral("OK"), 98, 73, 50, 14, true);
}
