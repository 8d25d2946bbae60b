#include "CRenameDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CRenameDlg::CRenameDlg(const QString& title, const QString& label, const QString& text,
                       QWidget* pParent)
    : CDialog(pParent), m_editText(new QLineEdit(text))
{
    setWindowTitle(title);
    auto* pLabel = new QLabel(label);
    pLabel->setBuddy(m_editText);
    m_editText->setAccessibleName(QString(label).remove(u'&'));
    // Room for a qualified package name, and for the title.
    m_editText->setMinimumWidth(m_editText->fontMetrics().averageCharWidth() * 36);
    auto* pForm = new QFormLayout;
    pForm->addRow(pLabel, m_editText);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CRenameDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CRenameDlg::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
}

BOOL CRenameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editText->setFocus();
    m_editText->selectAll();
    return FALSE;
}

QString CRenameDlg::Text() const
{
    return m_editText->text().trimmed();
}
