#include "CNewClassDlg.h"

#include "framework/CPrompts.h"
#include "framework/FileSystemName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
QLabel* FieldLabel(const QString& text, QWidget* pBuddy)
{
    auto* pLabel = new QLabel(text);
    pLabel->setBuddy(pBuddy);
    pBuddy->setAccessibleName(QString(text).remove(u'&'));
    return pLabel;
}
} // namespace

CNewClassDlg::CNewClassDlg(const QString& package, const QString& root, QWidget* pParent)
    : CDialog(pParent), m_editPackage(new QLineEdit(package)), m_editName(new QLineEdit),
      m_comboKind(new QComboBox), m_checkMain(new QCheckBox(QStringLiteral("&main method")))
{
    setWindowTitle(QStringLiteral("New Class"));
    m_editPackage->setPlaceholderText(QStringLiteral("(the default package)"));
    m_comboKind->addItems({QStringLiteral("class"), QStringLiteral("interface"),
                           QStringLiteral("enum"), QStringLiteral("record")});
    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("Source folder"), new QLabel(DisplayFileName(root)));
    pForm->addRow(FieldLabel(QStringLiteral("&Package"), m_editPackage), m_editPackage);
    pForm->addRow(FieldLabel(QStringLiteral("&Name"), m_editName), m_editName);
    pForm->addRow(FieldLabel(QStringLiteral("&Kind"), m_comboKind), m_comboKind);
    pForm->addRow(QString(), m_checkMain);
    m_checkMain->setAccessibleName(QStringLiteral("main method"));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CNewClassDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CNewClassDlg::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
}

QString CNewClassDlg::Package() const
{
    return m_editPackage->text().trimmed();
}

QString CNewClassDlg::Name() const
{
    return m_editName->text().trimmed();
}

JavaTypeKind CNewClassDlg::Kind() const
{
    return static_cast<JavaTypeKind>(m_comboKind->currentIndex());
}

bool CNewClassDlg::HasMainMethod() const
{
    return m_checkMain->isChecked();
}

BOOL CNewClassDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editName->setFocus();
    return FALSE;
}

void CNewClassDlg::OnOK()
{
    QString problem;
    if (!IsJavaIdentifier(Name()))
        problem = QStringLiteral("\"%1\" cannot be the name of a Java type.").arg(Name());
    else if (!IsJavaPackageName(Package()))
        problem = QStringLiteral("\"%1\" cannot be the name of a Java package.").arg(Package());
    if (!problem.isEmpty()) {
        AfxMessageBox(problem, MB_OK | MB_ICONINFORMATION);
        m_editName->setFocus();
        return;
    }
    CDialog::OnOK();
}
