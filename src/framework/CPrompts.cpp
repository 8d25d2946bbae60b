#include "CPrompts.h"

#include "CFileNameIconProvider.h"
#include "StringTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>

namespace
{
CQtPrompts g_qtPrompts;
CPrompts* g_pPrompts = &g_qtPrompts;
QString g_appName;
} // namespace

CPrompts* AfxGetPrompts()
{
    return g_pPrompts;
}

CPrompts* AfxSetPrompts(CPrompts* pPrompts)
{
    CPrompts* previous = g_pPrompts;
    // Null brings back the built-in Qt prompts, which keeps AfxGetPrompts() from returning null.
    // Nothing is deleted here: the replaced object goes back to the caller, who can install it
    // again later.
    g_pPrompts = pPrompts ? pPrompts : &g_qtPrompts;
    return previous;
}

void AfxSetAppName(const QString& name)
{
    g_appName = name;
}

QString AfxGetAppName()
{
    return g_appName;
}

int AfxMessageBox(const QString& text, UINT nType)
{
    return AfxGetPrompts()->MessageBox(text, nType, AfxGetAppName());
}

int AfxMessageBox(UINT nIDPrompt, UINT nType)
{
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType);
}

QStringList QtNameFilters(const QString& filter)
{
    // Names and pattern lists alternate, so the loop steps by two and needs both halves of a pair.
    // "Java Files (*.java)|*.java|All Files (*.*)|*.*||" splits into six parts, and the empty name
    // at index 4 ends the loop.
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i];
        if (name.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // In a Windows filter "*.*" means every file, but Qt takes it literally and would hide
            // names without a dot.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Qt reads the patterns from the last parentheses of the name.
        QString label = name;
        // The patterns in the name are dropped in favour of the converted ones: "All Files (*.*)"
        // with "*.*" becomes "All Files (*)". A name whose last parenthesis is its first character
        // is kept whole.
        const qsizetype paren = label.lastIndexOf(QLatin1Char('('));
        if (paren > 0)
            label = label.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

int CQtPrompts::MessageBox(const QString& text, UINT nType, const QString& caption)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // Icon, buttons and default button sit in separate hex digits of nType, so each is masked out
    // before it is compared. 0x0124 gives the question icon, Yes and No, and the second button as
    // default.
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // The second button of Yes/No and Yes/No/Cancel is No, of OK/Cancel Cancel.
    if ((nType & MB_DEFMASK) == MB_DEFBUTTON2) {
        const bool bYesNo =
            (nType & MB_TYPEMASK) == MB_YESNO || (nType & MB_TYPEMASK) == MB_YESNOCANCEL;
        // This must follow setStandardButtons(), because Qt accepts as default only a button
        // already in the box. With OK alone, the request for Cancel is therefore ignored.
        box.setDefaultButton(bYesNo ? QMessageBox::No : QMessageBox::Cancel);
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Cancel ends up here. A Yes/No box has no Cancel, so its callers get only IDYES or IDNO.
        return (nType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
    }
}

namespace
{
// The file dialog of several files at once, which may still be given the name of a
// new file to create: Qt's dialog refuses a name that does not exist in that mode.
class CMultiFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    bool m_bNewFileAllowed = false;

    void accept() override
    {
        const QStringList files = selectedFiles();
        // One missing name skips QFileDialog::accept() and its existence check, and closes the
        // dialog directly. Several names, or one that exists, still pass through Qt's own checks.
        if (m_bNewFileAllowed && fileMode() == QFileDialog::ExistingFiles && files.size() == 1 &&
            !QFileInfo::exists(files.constFirst())) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};
} // namespace

bool CQtPrompts::FileDialog(FileDialogRequest& request)
{
    CMultiFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.m_bNewFileAllowed = (request.flags & OFN_CREATEPROMPT) != 0;
    // Qt's own dialog, so that an extra check box can be added to it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Before a folder is listed: nothing in it is ever opened to find its icon.
    CFileNameIconProvider::UseFor(dialog);
    dialog.setNameFilters(QtNameFilters(request.filter));
    if (!request.defExt.isEmpty())
        dialog.setDefaultSuffix(request.defExt);
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (request.bFolder) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else if (request.bOpenFileDialog && (request.flags & OFN_ALLOWMULTISELECT)) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if (request.bOpenFileDialog) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!(request.flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    QCheckBox* pBox = nullptr;
    if (!request.checkBoxText.isEmpty()) {
        pBox = new QCheckBox(request.checkBoxText, &dialog);
        pBox->setChecked(request.bCheckBox);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(pBox, grid->rowCount(), 0, 1, grid->columnCount());
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QStringList paths = dialog.selectedFiles();
        const QString path = paths.constFirst();
        if (request.bOpenFileDialog && !request.bFolder && (request.flags & OFN_CREATEPROMPT) &&
            !QFileInfo::exists(path)) {
            const QString question =
                QStringLiteral("%1\nThis file does not exist.\nDo you want to create it?")
                    .arg(path);
            if (MessageBox(question, MB_YESNO | MB_ICONQUESTION, request.title) != IDYES)
                continue;
        }
        request.pathName = path;
        if (request.flags & OFN_ALLOWMULTISELECT)
            request.pathNames = paths;
        if (pBox)
            request.bCheckBox = pBox->isChecked();
        return true;
    }
}

// Qt's font dialog leaves some of its fields and lists without names for a screen reader:
// its labels name the family's and the style's lists but the size's field. Each field
// comes just before its list among the dialog's parts, and the two share the label's name.
// The size's field takes the keyboard from a click only; Tab goes there too.
static void NameFontDialogParts(QFontDialog& dialog)
{
    for (QLabel* pLabel : dialog.findChildren<QLabel*>()) {
        if (QWidget* pBuddy = pLabel->buddy(); pBuddy && pBuddy->accessibleName().isEmpty())
            pBuddy->setAccessibleName(pLabel->text().remove(QLatin1Char('&')));
    }
    QLineEdit* pField = nullptr;
    for (QObject* pChild : dialog.children()) {
        if (auto* pEdit = qobject_cast<QLineEdit*>(pChild)) {
            // The size may be typed: Tab goes there too, not only a click.
            if (!pEdit->isReadOnly() && pEdit->focusPolicy() == Qt::ClickFocus)
                pEdit->setFocusPolicy(Qt::StrongFocus);
            pField = pEdit;
        } else if (auto* pList = qobject_cast<QListView*>(pChild); pList && pField) {
            if (pField->accessibleName().isEmpty())
                pField->setAccessibleName(pList->accessibleName());
            else if (pList->accessibleName().isEmpty())
                pList->setAccessibleName(pField->accessibleName());
            pField = nullptr;
        }
    }
}

bool CQtPrompts::ChooseFont(LOGFONT& lf, bool bFixedPitchOnly)
{
    QFontDialog dialog(QApplication::activeWindow());
    if (bFixedPitchOnly)
        dialog.setOptions(QFontDialog::MonospacedFonts);
    dialog.setCurrentFont(WithMatchingStyle(CFont::MakeQFont(lf)));
    NameFontDialogParts(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    lf.lfFaceName = chosen.family();
    lf.lfHeight = chosen.pixelSize() > 0
                      ? -chosen.pixelSize()
                      : -MulDiv(qRound(chosen.pointSizeF()), ScreenLogPixelsY(), 72);
    lf.lfWeight = chosen.bold() ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = chosen.italic();
    lf.lfUnderline = chosen.underline();
    lf.lfStrikeOut = chosen.strikeOut();
    return true;
}

int CQtPrompts::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}
