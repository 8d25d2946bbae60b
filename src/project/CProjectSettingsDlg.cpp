#include "CProjectSettingsDlg.h"

#include "framework/CPrompts.h"
#include "framework/FileSystemName.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The path an item of the libraries' list stands for (its text is for showing).
constexpr int kPathRole = Qt::UserRole;

QLabel* FieldLabel(const QString& text, QWidget* pBuddy)
{
    auto* pLabel = new QLabel(text);
    pLabel->setBuddy(pBuddy);
    // What a screen reader says for the field: the label without its mnemonic.
    pBuddy->setAccessibleName(QString(text).remove(u'&'));
    return pLabel;
}
} // namespace

CProjectSettingsDlg::CProjectSettingsDlg(const CProjectSettings& settings,
                                         const QString& projectFolder, QWidget* pParent)
    : CDialog(pParent), m_editArguments(new QLineEdit), m_editVMOptions(new QLineEdit),
      m_editWorkingFolder(new QLineEdit), m_editEnvironment(new QPlainTextEdit),
      m_listLibraries(new QListWidget), m_strProjectFolder(QDir::cleanPath(projectFolder)),
      m_strSavedFolder(settings.m_strSavedFolder)
{
    setWindowTitle(QStringLiteral("Project Settings"));

    m_editArguments->setText(settings.m_strArguments);
    m_editArguments->setPlaceholderText(QStringLiteral("as in a shell: --name \"Jane Doe\""));
    m_editVMOptions->setText(settings.m_strVMOptions);
    m_editVMOptions->setPlaceholderText(QStringLiteral("-Xmx256m -ea"));
    m_editWorkingFolder->setText(settings.m_strWorkingFolder);
    m_editWorkingFolder->setPlaceholderText(QStringLiteral("where the main class's classes begin"));
    m_editEnvironment->setPlainText(settings.m_environment.join(u'\n'));
    m_editEnvironment->setPlaceholderText(QStringLiteral("NAME=value, one on each line"));
    m_editEnvironment->setTabChangesFocus(true);
    m_editEnvironment->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* pBrowse = new QPushButton(QStringLiteral("&Browse..."));
    auto* pFolderRow = new QHBoxLayout;
    pFolderRow->addWidget(m_editWorkingFolder, 1);
    pFolderRow->addWidget(pBrowse);

    auto* pAddJars = new QPushButton(QStringLiteral("Add &Jar..."));
    auto* pAddFolder = new QPushButton(QStringLiteral("Add &Class Folder..."));
    m_pRemove = new QPushButton(QStringLiteral("&Remove"));
    m_pUp = new QPushButton(QStringLiteral("&Up"));
    m_pDown = new QPushButton(QStringLiteral("&Down"));
    auto* pLibraryButtons = new QVBoxLayout;
    for (QPushButton* pButton : {pAddJars, pAddFolder, m_pRemove, m_pUp, m_pDown})
        pLibraryButtons->addWidget(pButton);
    pLibraryButtons->addStretch(1);
    auto* pLibraryRow = new QHBoxLayout;
    pLibraryRow->addWidget(m_listLibraries, 1);
    pLibraryRow->addLayout(pLibraryButtons);
    AddLibraries(settings.m_libraries);

    auto* pForm = new QFormLayout;
    pForm->addRow(FieldLabel(QStringLiteral("Program &arguments"), m_editArguments),
                  m_editArguments);
    pForm->addRow(FieldLabel(QStringLiteral("&VM options"), m_editVMOptions), m_editVMOptions);
    pForm->addRow(FieldLabel(QStringLiteral("&Working folder"), m_editWorkingFolder), pFolderRow);
    pForm->addRow(FieldLabel(QStringLiteral("&Environment"), m_editEnvironment), m_editEnvironment);
    pForm->addRow(FieldLabel(QStringLiteral("&Libraries"), m_listLibraries), pLibraryRow);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CProjectSettingsDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CProjectSettingsDlg::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
    resize(MapDialogRect(QRect(0, 0, 320, 240)).size());

    connect(pBrowse, &QPushButton::clicked, this, &CProjectSettingsDlg::OnBrowseWorkingFolder);
    connect(pAddJars, &QPushButton::clicked, this, &CProjectSettingsDlg::OnAddJars);
    connect(pAddFolder, &QPushButton::clicked, this, &CProjectSettingsDlg::OnAddClassFolder);
    connect(m_pRemove, &QPushButton::clicked, this, &CProjectSettingsDlg::OnRemoveLibrary);
    connect(m_pUp, &QPushButton::clicked, this, [this] { OnMoveLibrary(-1); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { OnMoveLibrary(1); });
    connect(m_listLibraries, &QListWidget::currentRowChanged, this,
            &CProjectSettingsDlg::UpdateButtons);
    UpdateButtons();
}

QString CProjectSettingsDlg::LibraryFolder()
{
    return QStringLiteral("/usr/share/java");
}

CProjectSettings CProjectSettingsDlg::Settings() const
{
    CProjectSettings settings;
    settings.m_strSavedFolder = m_strSavedFolder;
    settings.m_strArguments = m_editArguments->text().trimmed();
    settings.m_strVMOptions = m_editVMOptions->text().trimmed();
    const QString folder = m_editWorkingFolder->text().trimmed();
    if (!folder.isEmpty())
        settings.m_strWorkingFolder = QDir::cleanPath(
            QDir::isAbsolutePath(folder) ? folder : m_strProjectFolder + u'/' + folder);
    for (const QString& line : m_editEnvironment->toPlainText().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            settings.m_environment << line.trimmed();
    }
    for (int i = 0; i < m_listLibraries->count(); ++i)
        settings.m_libraries << m_listLibraries->item(i)->data(kPathRole).toString();
    return settings;
}

void CProjectSettingsDlg::AddLibraries(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString clean = QDir::cleanPath(path);
        bool bPresent = false;
        for (int i = 0; i < m_listLibraries->count() && !bPresent; ++i)
            bPresent = m_listLibraries->item(i)->data(kPathRole).toString() == clean;
        if (bPresent)
            continue;
        auto* pItem = new QListWidgetItem(DisplayFileName(clean), m_listLibraries);
        pItem->setData(kPathRole, clean);
        m_listLibraries->setCurrentItem(pItem);
    }
    UpdateButtons();
}

void CProjectSettingsDlg::UpdateButtons()
{
    const int nRow = m_listLibraries->currentRow();
    m_pRemove->setEnabled(nRow >= 0);
    m_pUp->setEnabled(nRow > 0);
    m_pDown->setEnabled(nRow >= 0 && nRow + 1 < m_listLibraries->count());
}

void CProjectSettingsDlg::OnBrowseWorkingFolder()
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.bFolder = true;
    request.title = QStringLiteral("Working Folder");
    const QString current = Settings().m_strWorkingFolder;
    request.initialDir = current.isEmpty() ? m_strProjectFolder : current;
    if (AfxGetPrompts()->FileDialog(request))
        m_editWorkingFolder->setText(QDir::cleanPath(request.pathName));
}

void CProjectSettingsDlg::OnAddJars()
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.title = QStringLiteral("Add Jar");
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT;
    request.filter = QStringLiteral("Java Archives (*.jar)|*.jar|All Files (*.*)|*.*||");
    request.initialDir = LibraryFolder();
    if (!AfxGetPrompts()->FileDialog(request))
        return;
    AddLibraries(request.pathNames.isEmpty() ? QStringList{request.pathName} : request.pathNames);
}

void CProjectSettingsDlg::OnAddClassFolder()
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.bFolder = true;
    request.title = QStringLiteral("Add Class Folder");
    request.initialDir = m_strProjectFolder;
    if (AfxGetPrompts()->FileDialog(request))
        AddLibraries({request.pathName});
}

void CProjectSettingsDlg::OnRemoveLibrary()
{
    delete m_listLibraries->takeItem(m_listLibraries->currentRow());
    UpdateButtons();
}

void CProjectSettingsDlg::OnMoveLibrary(int nStep)
{
    const int nRow = m_listLibraries->currentRow();
    const int nTo = nRow + nStep;
    if (nRow < 0 || nTo < 0 || nTo >= m_listLibraries->count())
        return;
    QListWidgetItem* pItem = m_listLibraries->takeItem(nRow);
    m_listLibraries->insertItem(nTo, pItem);
    m_listLibraries->setCurrentItem(pItem);
    UpdateButtons();
}

void CProjectSettingsDlg::OnOK()
{
    const CProjectSettings settings = Settings();
    QString problem;
    if (const ShellWords words = settings.ProgramArguments(); !words.error.isEmpty())
        problem = QStringLiteral("In the program arguments, %1.").arg(words.error);
    else if (const ShellWords options = settings.VMOptions(); !options.error.isEmpty())
        problem = QStringLiteral("In the VM options, %1.").arg(options.error);
    else if (const QStringList bad = settings.InvalidEnvironmentLines(); !bad.isEmpty())
        problem = QStringLiteral("The environment line \"%1\" names no variable: write "
                                 "NAME=value.")
                      .arg(bad.first());
    else if (!settings.m_strWorkingFolder.isEmpty() &&
             !QFileInfo(settings.m_strWorkingFolder).isDir())
        problem = QStringLiteral("The working folder %1 is not there.")
                      .arg(DisplayFileName(settings.m_strWorkingFolder));
    if (!problem.isEmpty()) {
        AfxMessageBox(problem, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CDialog::OnOK();
}
