#include "CHelpPathDlg.h"

#include "CDravoltApp.h"
#include "resources/Resource.h"

#include "framework/CPrompts.h"
#include "framework/SplitPath.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CHelpPathDlg::CHelpPathDlg(QWidget* pParent) : CDialog(pParent), m_editPath(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Select Path"));
    SetDialogSize(177, 76);
    // The label names the field for a screen reader.
    AddStatic(QStringLiteral("Tarnwick Help file Path -"), 14, 18, 88, 8)->setBuddy(m_editPath);
    QPushButton* pBrowse = AddButton(IDC_BROWSE, QStringLiteral("&Browse..."), 108, 16, 50, 14);
    AddControl(m_editPath, IDC_HELP_PATH, 15, 34, 143, 12);
    AddButton(IDOK, QStringLiteral("OK"), 35, 55, 50, 14, true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), 101, 55, 50, 14);
    connect(pBrowse, &QPushButton::clicked, this, &CHelpPathDlg::OnBrowse);
}

BOOL CHelpPathDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editPath->setText(g_pApp->m_szHelpPath);
    return TRUE;
}

void CHelpPathDlg::OnBrowse()
{
    FileDialogRequest request;
    request.bOpenFileDialog = true;
    request.title = QStringLiteral("Tarnwick Help File");
    request.defExt = QStringLiteral("hlp");
    // The file must exist only when it is picked here. A path typed into the field is not checked.
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    request.filter = QStringLiteral("Help Files (*.hlp)|*.hlp|Javadoc Index (index.html)|"
                                    "index.html|All Files (*.*)|*.*||");
    const QString current = m_editPath->text();
    if (!current.isEmpty()) {
        // Start where the current file is, with its name proposed.
        const SplitPathResult parts = SplitPath(current);
        request.initialDir = parts.DriveDir();
        request.fileName = parts.NameWithExt();
    }
    // When the file dialog is cancelled, the text in the field stays as it was.
    if (AfxGetPrompts()->FileDialog(request))
        m_editPath->setText(request.pathName);
}

// A path longer than kMaxHelpPath loses its end without a message. The setting changes in memory,
// and CDravoltApp::SaveSettings writes it to the profile later.
void CHelpPathDlg::OnOK()
{
    // Stored as typed: an empty field clears the setting, a missing file is kept too.
    g_pApp->m_szHelpPath = m_editPath->text().left(CDravoltApp::kMaxHelpPath);
    CDialog::OnOK();
}
