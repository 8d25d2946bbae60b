/*
 * Shows a spin box for a line number. It is filled from m_nLine when the dialog opens and read
 * back into m_nLine in OnOK only.
 */
#include "CGotoLineDlg.h"

#include "resources/Resource.h"

#include "framework/CPrompts.h"

#include <QLabel>
#include <QSpinBox>

CGotoLineDlg::CGotoLineDlg(int nLine, int nLineCount, QWidget* pParent)
    : CDialog(pParent), m_nLine(nLine), m_spinLine(new QSpinBox)
{
    setWindowTitle(QStringLiteral("Go to Line"));
    SetDialogSize(160, 56);
    // The label's letter takes the keyboard to the field, and is shown underlined.
    AddStatic(QStringLiteral("&Line number (1 - %1):").arg(nLineCount), 10, 12, 86, 8)
        ->setBuddy(m_spinLine);
    // A count of 0 still gives the valid range 1 to 1.
    m_spinLine->setRange(1, std::max(1, nLineCount));
    AddControl(m_spinLine, IDC_LINE_NUMBER, 100, 10, 50, 12);
    AddButton(IDOK, QStringLiteral("OK"), 24, 34, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), 86, 34, 50, 14);
}

BOOL CGotoLineDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_spinLine->setValue(m_nLine);
    m_spinLine->selectAll();
    return TRUE;
}

void CGotoLineDlg::OnOK()
{
    // Parses typed text that is still pending, so value() matches what the field shows.
    m_spinLine->interpretText();
    m_nLine = m_spinLine->value();
    CDialog::OnOK();
}
