#pragma once

// Every message box, file dialog, font dialog and modal dialog of the system goes
// through one small interface. The application uses the real dialogs; tests install a
// scripted double (CScriptedPrompts) that records what was asked and answers as told.

#include "CFont.h"
#include "Types.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Kinds of files whose dialogs start in a folder of their own, the one last chosen from.
enum class FolderKind { Sources, Projects };

enum : UINT {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_ICONHAND = 0x0010,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    MB_DEFBUTTON2 = 0x0100, // the second button is the default: No of Yes/No/Cancel
    MB_TYPEMASK = 0x000F,
    MB_ICONMASK = 0x00F0,
    MB_DEFMASK = 0x0F00,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum : UINT {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_ALLOWMULTISELECT = 0x00000200,
    OFN_ENABLETEMPLATE = 0x00000040,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_CREATEPROMPT = 0x00002000,
    OFN_EXPLORER = 0x00080000,
};

// One file dialog: what the caller asks for, and what the user chose.
struct FileDialogRequest {
    bool bOpenFileDialog = true;
    QString title;
    QString defExt;     // without the dot; appended to a name typed without one
    QString fileName;   // proposed name
    QString initialDir; // empty: the dialog's own default
    QString filter;     // "Java Files (*.java)|*.java|All Files (*.*)|*.*||"
    UINT flags = 0;
    QString checkBoxText; // an extra check box under the file list, if not empty
    bool bCheckBox = false;
    bool bFolder = false; // a folder is chosen, not a file

    QString pathName;      // the result
    QStringList pathNames; // every file chosen, with OFN_ALLOWMULTISELECT
};

class CPrompts
{
public:
    virtual ~CPrompts() = default;

    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(const QString& text, UINT nType, const QString& caption) = 0;
    // Returns true when the user confirmed a file; request.pathName and bCheckBox hold it.
    virtual bool FileDialog(FileDialogRequest& request) = 0;
    // Returns true when the user chose a font; lf holds all that was chosen.
    virtual bool ChooseFont(LOGFONT& lf, bool bFixedPitchOnly) = 0;
    // Runs a modal dialog; returns QDialog::Accepted or QDialog::Rejected.
    virtual int ExecDialog(QDialog& dialog) = 0;
};

// The prompts in use; never null. Installing returns the previous ones.
CPrompts* AfxGetPrompts();
CPrompts* AfxSetPrompts(CPrompts* pPrompts);

// The caption of message boxes: the application's name.
void AfxSetAppName(const QString& name);
QString AfxGetAppName();

int AfxMessageBox(const QString& text, UINT nType = MB_OK);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);

// The converted filter ("Java Files (*.java)" ...) for a Qt file dialog.
QStringList QtNameFilters(const QString& filter);

// The real dialogs.
class CQtPrompts : public CPrompts
{
public:
    int MessageBox(const QString& text, UINT nType, const QString& caption) override;
    bool FileDialog(FileDialogRequest& request) override;
    bool ChooseFont(LOGFONT& lf, bool bFixedPitchOnly) override;
    int ExecDialog(QDialog& dialog) override;
};
