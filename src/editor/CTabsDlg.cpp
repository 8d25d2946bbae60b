#include "CTabsDlg.h"

#include "resources/Resource.h"

#include "framework/CPrompts.h"

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

CTabsDlg::CTabsDlg(QWidget* pParent)
    : CDialog(pParent), m_spinTabWidth(new QSpinBox), m_radioSpaces(new QRadioButton),
      m_radioTabs(new QRadioButton)
{
    setWindowTitle(QStringLiteral("Tabs"));
    SetDialogSize(170, 80);
    // The label's letter takes the keyboard to the field, and is shown underlined.
    AddStatic(QStringLiteral("&Tab width:"), 10, 12, 60, 8)->setBuddy(m_spinTabWidth);
    m_spinTabWidth->setRange(kMinTabWidth, kMaxTabWidth);
    AddControl(m_spinTabWidth, IDC_TAB_WIDTH, 74, 10, 30, 12);
    m_radioSpaces->setText(QStringLiteral("Indent with &spaces"));
    AddControl(m_radioSpaces, IDC_INDENT_SPACES, 10, 30, 100, 10);
    m_radioTabs->setText(QStringLiteral("Indent with t&abs"));
    AddControl(m_radioTabs, IDC_INDENT_TABS, 10, 42, 100, 10);
    AddButton(IDOK, QStringLiteral("OK"), 28, 60, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), 92, 60, 50, 14);
}

BOOL CTabsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_spinTabWidth->setValue(m_nTabWidth);
    (m_bUseTabs ? m_radioTabs : m_radioSpaces)->setChecked(true);
    return TRUE;
}

void CTabsDlg::OnOK()
{
    m_nTabWidth = m_spinTabWidth->value();
    m_bUseTabs = m_radioTabs->isChecked();
    CDialog::OnOK();
}
