#pragma once

// The Find in Files dialog, and with "Replace with" the Replace in Files one: the text
// to find with match case, whole word and regular expression as Find has them, and
// where to look: the project's files, or a folder's files of some name patterns, with
// or without its subfolders. Modeless; Find (or Replace) hands the query on and closes.
// Its choices stay for the next time.

#include "SearchTypes.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindInFilesDlg : public QDialog
{
    Q_OBJECT
public:
    // The choices the dialog keeps between its openings.
    struct Choices {
        QString strFind;
        QString strReplace;
        CTextFinder::Options options;
        bool bFolder = false;
        QString strFolder;
        QString strPatterns = QStringLiteral("*.java;*.html");
        bool bSubfolders = true;
    };
    static Choices& LastChoices();

    // bHasProject: whether the project's files can be searched; strFind, if not empty,
    // is proposed (the selection or the word at the caret); strFolder is proposed as
    // the folder when none was chosen before.
    CFindInFilesDlg(QWidget* pParent, bool bReplace, bool bHasProject, const QString& strFind,
                    const QString& strFolder);
    ~CFindInFilesDlg() override;

    bool IsReplace() const { return m_bReplace; }
    // The query of the dialog's fields (without the project's files).
    CSearchQuery Query() const;
    bool IsFolderSearch() const;

    QLineEdit* FindEdit() const { return m_pFind; }
    QLineEdit* ReplaceEdit() const { return m_pReplace; }
    QCheckBox* MatchCaseBox() const { return m_pCase; }
    QCheckBox* WholeWordBox() const { return m_pWord; }
    QCheckBox* RegexBox() const { return m_pRegex; }
    QRadioButton* ProjectButton() const { return m_pProject; }
    QRadioButton* FolderButton() const { return m_pFolderButton; }
    QLineEdit* FolderEdit() const { return m_pFolder; }
    QLineEdit* PatternsEdit() const { return m_pPatterns; }
    QCheckBox* SubfoldersBox() const { return m_pSubfolders; }
    QPushButton* FindButton() const { return m_pGo; }

    // The Find (Replace) button: keeps the choices, sends Search and closes.
    void OnGo();

signals:
    void Search(const CSearchQuery& query);

private:
    void UpdateControls();
    void OnBrowse();

    bool m_bReplace = false;
    QLineEdit* m_pFind = nullptr;
    QLabel* m_pReplaceLabel = nullptr;
    QLineEdit* m_pReplace = nullptr;
    QCheckBox* m_pCase = nullptr;
    QCheckBox* m_pWord = nullptr;
    QCheckBox* m_pRegex = nullptr;
    QRadioButton* m_pProject = nullptr;
    QRadioButton* m_pFolderButton = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QLineEdit* m_pPatterns = nullptr;
    QCheckBox* m_pSubfolders = nullptr;
    QPushButton* m_pGo = nullptr;
};
