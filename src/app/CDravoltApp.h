#pragma once

// The application object: starts the system, keeps the settings in the profile, owns
// the three fonts and the one project object. Its commands are those of the
// subsystems' command targets it registers; it is their host for the settings it keeps
// (the help path, the editors' options).

#include "editor/CEditorCommands.h"
#include "editor/IEditorOptions.h"
#include "help/CHelpCommands.h"
#include "help/IHelpHost.h"
#include "project/CProjectCommands.h"

#include "framework/CFont.h"
#include "framework/CWinApp.h"

#include <QString>
#include <memory>

class CProject;
class CSingleDocTemplate;

class CDravoltApp : public CWinApp, public IHelpHost, public IEditorOptions
{
public:
    // The longest help path and font face the settings hold (their fields are 260 and
    // 32 characters with the terminator); longer values are cut.
    static constexpr int kMaxHelpPath = 259;
    static constexpr int kMaxFontFace = 31;

    CDravoltApp();
    ~CDravoltApp() override;

    CFont m_fontOutput;
    CFont m_fontEditor;
    CFont m_fontTree;
    CProject* m_pProject = nullptr;
    QString m_szHelpPath;
    QString m_szFontFace = QStringLiteral("courier");
    int m_nFontHeight = 0;
    // How much of one compiler's output the output pane shows, in MB ([Output]
    // CompilerOutputMB); read at start, not written back.
    static constexpr int kDefaultCompilerOutputMB = 64;
    int m_nCompilerOutputMB = kDefaultCompilerOutputMB;
    // Options of the editors, kept in the profile's section "Editor".
    BOOL m_bSyntaxColouring = TRUE;
    BOOL m_bLineNumbers = TRUE;
    static constexpr int kDefaultTabWidth = 4;
    int m_nTabWidth = kDefaultTabWidth;
    BOOL m_bUseTabs = FALSE;

    BOOL InitInstance() override;
    int ExitInstance() override;
    CDocument* OpenDocumentFile(const QString& path) override;
    // The folder last chosen from for the kind, or else the open project's folder.
    QString GetDialogFolder(FolderKind kind) override;
    // Opens files that come from outside (a drop on the main window): a project among
    // them as the project, first, and every other file in an editor.
    void OpenFiles(const QStringList& paths);
    // The framework's own help shows nothing; the system's help goes to the help file.
    void WinHelp(unsigned long dwData, UINT nCmd) override;

    void LoadSettings();
    void LoadEditorOptions();
    void SaveSettings();
    void CreateFonts();

    void OnAppAbout();
    // The project's commands, forwarded to the project's command target.
    void OnNewProject();
    void OnUpdateNewProject(CCmdUI* pCmdUI);
    void OnCloseProject();
    void OnUpdateCloseProject(CCmdUI* pCmdUI);
    void OnOpenProject();
    void OnUpdateOpenProject(CCmdUI* pCmdUI);
    // The build's commands, forwarded to the build's command target.
    void OnRebuildAll();
    void OnStopBuild();
    void OnRunMainClass();
    void OnRunAppletViewer();
    // The Help menu's commands, forwarded to help's command target.
    void OnHelpSearch();
    void OnUpdateHelpSearch(CCmdUI* pCmdUI);
    void OnHelpSetup();
    void OnHelpSupport();
    // Options > Font, forwarded to the editors' command target.
    void OnOptionsFont();

    // IHelpHost: the help path, the main window, the Help menu's dialogs.
    QString HelpPath() const override;
    QWidget* HelpOwner() override;
    std::unique_ptr<CDialog> MakeHelpDialog(HelpDialog kind, QWidget* pOwner) override;

    // IEditorOptions: the editor font and options above, kept in the profile and given
    // to the editors.
    LOGFONT EditorFont() const override;
    void SetEditorFont(const LOGFONT& chosen) override;
    bool SyntaxColouring() const override;
    void SetSyntaxColouring(bool bOn) override;
    bool LineNumbers() const override;
    void SetLineNumbers(bool bOn) override;
    IndentStyle Tabs() const override;
    void SetTabs(const IndentStyle& style) override;

private:
    // The project commands the tree does not answer (all of them while an editor is
    // active).
    CProjectCommands m_projectCommands;
    CHelpCommands m_helpCommands{*this};
    // The editors' options and file panes.
    CEditorCommands m_editorCommands{*this};

    // Of files from outside: the project to open (the last named) and the other files.
    static void SplitProjectAndSources(const QStringList& paths, QString& project,
                                       QStringList& sources);
    // Offers the old texts that saves in place of a run that was killed kept.
    void OfferSaveRecoveries();

    std::unique_ptr<CProject> m_project;
    std::unique_ptr<CSingleDocTemplate> m_pProjectTemplate;
};

extern CDravoltApp* g_pApp;
