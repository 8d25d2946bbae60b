/*
 * Builds the about dialog's picture, texts and OK button in the constructor; the caller then runs
 * DoModal.
 */
#include "CAboutDlg.h"

#include "framework/CPrompts.h"
#include "framework/Pictures.h"

#include <QPixmap>

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(pParent)
{
    setWindowTitle(QStringLiteral("About Vesk"));
    SetDialogSize(261, 79);
    AddBitmap(AfxLoadBitmap(QStringLiteral(":/icons/logo.xpm"), devicePixelRatioF()), 16, 15);
    AddStatic(QStringLiteral("Vesk Version 1.0 Beta 1 Rev. 2"), 68, 16, 130, 8);
    AddStatic(QStringLiteral("A small IDE for Java programs."), 68, 26, 130, 8);
    AddStatic(QStringLiteral("Copyright the Vesk developers."), 68, 36, 130, 8);
    // Starts at 51, below the button's lower edge at 25 + 14 = 39, so its width of 180 can pass
    // under the button.
    AddStatic(QStringLiteral("Documentation: the README that came with it."), 68, 51, 180, 8);
    AddButton(IDOK, QStringLiteral("OK"), 205, 25, 32, 14, true);
}
