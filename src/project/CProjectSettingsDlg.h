#pragma once

// Project > Settings: how the main class is run (program arguments, VM options, working
// folder, environment) and the libraries on the class path of the compiles and the
// run. OK checks the fields and gives the settings to the project, which writes them to
// their file; Cancel changes nothing.

#include "CProjectSettings.h"

#include "framework/CDialog.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class CProjectSettingsDlg : public CDialog
{
    Q_OBJECT
public:
    // projectFolder: where a relative working folder is taken from, and where the
    // working folder's chooser starts.
    CProjectSettingsDlg(const CProjectSettings& settings, const QString& projectFolder,
                        QWidget* pParent = nullptr);

    // The settings as the fields hold them.
    CProjectSettings Settings() const;
    // Where the library chooser starts: the folder Debian puts Java libraries in.
    static QString LibraryFolder();

    QLineEdit* m_editArguments;
    QLineEdit* m_editVMOptions;
    QLineEdit* m_editWorkingFolder;
    QPlainTextEdit* m_editEnvironment;
    QListWidget* m_listLibraries;

    void OnBrowseWorkingFolder();
    void OnAddJars();
    void OnAddClassFolder();
    void OnRemoveLibrary();
    void OnMoveLibrary(int nStep);

protected:
    // Refuses fields a run could not use (a quote left open, a line that is no
    // variable) and says which.
    void OnOK() override;

private:
    void AddLibraries(const QStringList& paths);
    void UpdateButtons();

    QString m_strProjectFolder;
    QString m_strSavedFolder;
    QPushButton* m_pRemove;
    QPushButton* m_pUp;
    QPushButton* m_pDown;
};
