#pragma once

// The modeless Find and Replace dialog of the editors: the text to find, whole word,
// match case and direction (Find), or the replacement with Replace and Replace All
// (Replace), and whether the text to find is a regular expression. One dialog serves
// every editor; it acts on the editor that opened it.

#include <QDialog>
#include <QPointer>
#include <QString>

class CDravoltView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindReplaceDlg : public QDialog
{
    Q_OBJECT
public:
    // The last search, shared by all editors (Find Next repeats it).
    struct SearchState {
        QString strFind;
        QString strReplace;
        bool bCase = false;
        bool bWord = false;
        bool bRegex = false;
        bool bNext = true;
    };
    static SearchState& State();

    // Shows the dialog for pTarget, as Find or as Replace, with the text to find.
    static CFindReplaceDlg* Open(CDravoltView* pTarget, bool bFindOnly, const QString& strFind);
    // The open dialog, if any.
    static CFindReplaceDlg* Instance();
    // A search of pView found nothing: a beep, or the message of its error.
    static void NotFound(CDravoltView* pView);

    CDravoltView* Target() const;
    // A dialog left without its editor closes.
    void SetTarget(CDravoltView* pTarget);
    bool IsFindOnly() const { return m_bFindOnly; }

    QLineEdit* FindEdit() const { return m_pFind; }
    QLineEdit* ReplaceEdit() const { return m_pReplace; }
    QCheckBox* WholeWordBox() const { return m_pWord; }
    QCheckBox* MatchCaseBox() const { return m_pCase; }
    QCheckBox* RegexBox() const { return m_pRegex; }
    QRadioButton* UpButton() const { return m_pUp; }
    QRadioButton* DownButton() const { return m_pDown; }

    // The buttons.
    void OnFindNext();
    void OnReplace();
    void OnReplaceAll();

private:
    explicit CFindReplaceDlg(QWidget* pParent);
    void SetMode(bool bFindOnly);
    void SaveState();
    void UpdateButtons();

    QPointer<CDravoltView> m_pTarget;
    bool m_bFindOnly = true;
    QLabel* m_pReplaceLabel = nullptr;
    QLineEdit* m_pFind = nullptr;
    QLineEdit* m_pReplace = nullptr;
    QCheckBox* m_pWord = nullptr;
    QCheckBox* m_pCase = nullptr;
    QCheckBox* m_pRegex = nullptr;
    QGroupBox* m_pDirection = nullptr;
    QRadioButton* m_pUp = nullptr;
    QRadioButton* m_pDown = nullptr;
    QPushButton* m_pFindNext = nullptr;
    QPushButton* m_pReplaceButton = nullptr;
    QPushButton* m_pReplaceAll = nullptr;
};
