#include "CFindInFilesDlg.h"

#include "framework/CWinApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CFindInFilesDlg::Choices& CFindInFilesDlg::LastChoices()
{
    static Choices s_choices;
    return s_choices;
}

CFindInFilesDlg::CFindInFilesDlg(QWidget* pParent, bool bReplace, bool bHasProject,
                                 const QString& strFind, const QString& strFolder)
    : QDialog(pParent), m_bReplace(bReplace)
{
    setObjectName(QStringLiteral("findInFiles"));
    setWindowTitle(bReplace ? tr("Replace in Files") : tr("Find in Files"));
    const Choices& last = LastChoices();

    m_pFind = new QLineEdit(strFind.isEmpty() ? last.strFind : strFind, this);
    m_pFind->setObjectName(QStringLiteral("findWhat"));
    m_pFind->selectAll();
    m_pReplace = new QLineEdit(last.strReplace, this);
    m_pReplace->setObjectName(QStringLiteral("replaceWith"));
    m_pCase = new QCheckBox(tr("Match &case"), this);
    m_pCase->setChecked(last.options.bCase);
    m_pWord = new QCheckBox(tr("Match &whole word only"), this);
    m_pWord->setChecked(last.options.bWord);
    m_pRegex = new QCheckBox(tr("Regular e&xpression"), this);
    m_pRegex->setChecked(last.options.bRegex);

    auto* pWhere = new QGroupBox(tr("Look in"), this);
    m_pProject = new QRadioButton(tr("The &project's files"), pWhere);
    m_pFolderButton = new QRadioButton(tr("A f&older:"), pWhere);
    m_pFolder = new QLineEdit(last.strFolder.isEmpty() ? strFolder : last.strFolder, pWhere);
    m_pFolder->setObjectName(QStringLiteral("folder"));
    m_pBrowse = new QPushButton(tr("&Browse..."), pWhere);
    m_pPatterns = new QLineEdit(last.strPatterns, pWhere);
    m_pPatterns->setObjectName(QStringLiteral("patterns"));
    m_pSubfolders = new QCheckBox(tr("Include &subfolders"), pWhere);
    m_pSubfolders->setChecked(last.bSubfolders);
    m_pProject->setEnabled(bHasProject);
    (last.bFolder || !bHasProject ? m_pFolderButton : m_pProject)->setChecked(true);

    auto* pFolderRow = new QHBoxLayout;
    pFolderRow->addWidget(m_pFolderButton);
    pFolderRow->addWidget(m_pFolder, 1);
    pFolderRow->addWidget(m_pBrowse);
    auto* pWhereLayout = new QFormLayout(pWhere);
    pWhereLayout->addRow(m_pProject);
    pWhereLayout->addRow(pFolderRow);
    pWhereLayout->addRow(tr("File &names:"), m_pPatterns);
    pWhereLayout->addRow(m_pSubfolders);

    auto* pForm = new QFormLayout;
    pForm->addRow(tr("Fi&nd what:"), m_pFind);
    m_pReplaceLabel = new QLabel(tr("Re&place with:"), this);
    m_pReplaceLabel->setBuddy(m_pReplace);
    pForm->addRow(m_pReplaceLabel, m_pReplace);
    m_pReplaceLabel->setVisible(bReplace);
    m_pReplace->setVisible(bReplace);

    auto* pButtons = new QDialogButtonBox(this);
    m_pGo = pButtons->addButton(bReplace ? tr("&Replace...") : tr("&Find"),
                                QDialogButtonBox::AcceptRole);
    m_pGo->setDefault(true);
    pButtons->addButton(QDialogButtonBox::Cancel);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pCase);
    pLayout->addWidget(m_pWord);
    pLayout->addWidget(m_pRegex);
    pLayout->addWidget(pWhere);
    pLayout->addWidget(pButtons);

    connect(m_pGo, &QPushButton::clicked, this, &CFindInFilesDlg::OnGo);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, &CFindInFilesDlg::OnBrowse);
    connect(m_pFind, &QLineEdit::textChanged, this, &CFindInFilesDlg::UpdateControls);
    connect(m_pFolder, &QLineEdit::textChanged, this, &CFindInFilesDlg::UpdateControls);
    connect(m_pFolderButton, &QRadioButton::toggled, this, &CFindInFilesDlg::UpdateControls);
    UpdateControls();
    m_pFind->setFocus();
}

CFindInFilesDlg::~CFindInFilesDlg() = default;

bool CFindInFilesDlg::IsFolderSearch() const
{
    return m_pFolderButton->isChecked();
}

CSearchQuery CFindInFilesDlg::Query() const
{
    CSearchQuery query;
    query.strFind = m_pFind->text();
    query.options = {m_pCase->isChecked(), m_pWord->isChecked(), m_pRegex->isChecked()};
    query.bReplace = m_bReplace;
    query.strReplace = m_pReplace->text();
    if (IsFolderSearch()) {
        query.strFolder = m_pFolder->text().trimmed();
        query.strPatterns = m_pPatterns->text();
        query.bSubfolders = m_pSubfolders->isChecked();
    }
    return query;
}

void CFindInFilesDlg::UpdateControls()
{
    const bool bFolder = IsFolderSearch();
    m_pFolder->setEnabled(bFolder);
    m_pBrowse->setEnabled(bFolder);
    m_pPatterns->setEnabled(bFolder);
    m_pSubfolders->setEnabled(bFolder);
    m_pGo->setEnabled(!m_pFind->text().isEmpty() &&
                      (!bFolder || !m_pFolder->text().trimmed().isEmpty()));
}

void CFindInFilesDlg::OnBrowse()
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.bFolder = true;
    request.title = tr("Look in a folder");
    request.initialDir = m_pFolder->text().trimmed();
    if (AfxPromptFileName(request, FolderKind::Sources) && !request.pathName.isEmpty()) {
        m_pFolder->setText(QDir::cleanPath(request.pathName));
        if (CWinApp* pApp = AfxGetApp())
            pApp->DialogChoiceDone(request.pathName);
    }
}

void CFindInFilesDlg::OnGo()
{
    if (!m_pGo->isEnabled())
        return;
    Choices& last = LastChoices();
    last.strFind = m_pFind->text();
    if (m_bReplace)
        last.strReplace = m_pReplace->text();
    last.options = {m_pCase->isChecked(), m_pWord->isChecked(), m_pRegex->isChecked()};
    last.bFolder = IsFolderSearch();
    if (last.bFolder) {
        last.strFolder = m_pFolder->text().trimmed();
        last.strPatterns = m_pPatterns->text();
        last.bSubfolders = m_pSubfolders->isChecked();
    }
    // Sent before the dialog closes: closing deletes it.
    emit Search(Query());
    accept();
}
