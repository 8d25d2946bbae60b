#pragma once

// The main window: the project tree on the left, the editor area on the right, the
// output pane below both; menus, keys, toolbar and status bar; the registry of open
// editors and the services the other parts of the system call.

#include "build/BuildMessages.h"
#include "build/IBuildHost.h"
#include "build/IOutputHost.h"
#include "editor/IEditorRegistry.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CStringList.h"
#include "framework/FrameworkIds.h"
#include "project/IProjectHost.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <set>

class CAnalysisCommands;
class CCodeNavigation;
class CBuildEngine;
class CCompletion;
class CBuildCommands;
class CSymbolHelp;
class CDebugger;
class CLiveAnalysis;
class QTimer;
class CDravoltView;
class CIDESplitWnd;
class CMainSplitWnd;
class CMDIClientWnd;
class COutputWnd;
class CPaneArea;
class CProjectView;
class CSearch;
class CFrameDebugHost;
class CTestCommands;

class CMainFrame : public CMDIFrameWnd,
                   public IBuildHost,
                   public IOutputHost,
                   public IEditorRegistry,
                   public IProjectHost
{
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the bars and the panes. FALSE when any of them cannot be made.
    BOOL LoadFrame();

    CMainSplitWnd* m_wndMainSplit = nullptr;
    CIDESplitWnd* m_wndIDESplit = nullptr;
    CPaneArea* m_pPaneArea = nullptr;  // the row below the editors
    QPointer<COutputWnd> m_pOutputWnd; // null once the pane is gone
    CProjectView* m_pProjectView = nullptr;
    CMDIClientWnd* m_pMDIClientWnd = nullptr;
    std::set<CDravoltView*> m_mapEditors;
    BOOL m_bOutputVisible = FALSE;
    float m_fOutputRatio = 3.0f;
    QString m_strBaseTitle;

    // Services.
    void ShowOutput() override;
    COutputWnd* GetOutputWnd() const override;
    void AppendOutput(const QString& text) override;
    void AddEditor(CDravoltView* pView) override;
    void RemoveEditor(CDravoltView* pView) override;
    void ApplyEditorFont();
    void CloseAllEditors();
    void OnProjectOpened(const QString& name) override;
    void OnProjectClosed() override;
    void SetLineColumn(int nLine, int nCol) override;
    void SetStatusText(const QString& text) override;
    // IOutputHost: a message's source opened by the build; the frame itself.
    CDravoltView* OpenMessageFile(const MessageRecord& message) override;
    CMDIFrameWnd* Frame() override;
    // The window's size, place and state, and the project's editors, kept at the close
    // for the next run; the window's are put back before it is shown, the editors once
    // the project of the last run is open again.
    void SaveSession();
    void RestoreWindowPlacement();
    // Shows the output pane if it showed at the end of the last run, at the height it had.
    void RestoreOutputPane();
    void RestoreEditors();
    // The open editor of a file name with extension, or that file of the project opened.
    CDravoltView* FindOrOpenEditor(const QString& name) override;

    // IEditorRegistry: the editors of the registry that still have their window; a file
    // opened through the document template; the project's files.
    std::vector<CDravoltView*> Editors() const override;
    bool OpenDocumentFile(const QString& path) override;
    QStringList ProjectFiles() override;
    void Compile(CDravoltView* pView) override;
    bool RequestSymbolHelp(CDravoltView* pView, std::function<void()> onWordRule) override;
    QString HelpPath() const override;
    QWidget* HelpOwner() override;
    IndentStyle EditorIndentStyle() const override;
    EditorLooks EditorAppearance() const override;
    // Up from the end of LoadFrame, when the application makes it its main window.
    bool IsWindowUp() const override;
    // IBuildHost: the active editor window's editor.
    CDravoltView* ActiveEditor() override;
    // IProjectHost: the build's state, the editors' indentation.
    bool IsBuilding() const override;
    QString IndentUnit() const override;

    // The code model: javac's diagnostics while typing, completion, definitions.
    CLiveAnalysis& Analysis();
    CAnalysisCommands& AnalysisCommands();
    // Go to Definition, Back and Forward.
    CCodeNavigation& Navigation() { return *m_pNavigation; }
    // Completion in the editors (Ctrl+Space).
    CCompletion& Completion() { return *m_pCompletion; }
    // F1 on the symbol at the caret.
    CSymbolHelp& SymbolHelp() { return *m_pSymbolHelp; }

    // The build, and the host it reaches the window through.
    CBuildEngine& Build();
    // The build's commands (Rebuild All, Stop Build, the runs, Export Jar).
    CBuildCommands& BuildCommands() { return *m_pBuildCommands; }
    // Starts the warm compilers for the project's main class and the open Java sources
    // once the events of this moment are handled (after a project or an editor opened).
    void PrepareCompilersSoon();
    void RebuildAll(POSITION pos);
    LRESULT OnBuildFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnBuildNext(WPARAM wParam, LPARAM lParam);
    LRESULT OnOutputText(WPARAM wParam, LPARAM lParam);
    std::vector<MessageRecord> AppendCompilerOutput(const QString& text,
                                                    const QString& workDir) override;
    void ClearOutput() override;
    void SetBuildStatus(const QString& text) override;
    QStringList EditorPaths() override;
    CDravoltView* FindEditor(const QString& path) override;
    CDravoltView* OpenEditor(const QString& path) override;
    bool SaveModifiedEditors() override;
    CProject* Project() override;
    QObject* NotifyWindow() override;
    void Beep() override;

    // Pane layout.
    void RecalcLayout();
    void OnViewOutput();
    void OnUpdateViewOutput(CCmdUI* pCmdUI);
    // Ctrl+Shift+Page Down and Up: the next or previous pane of the row to the front.
    void OnNextPaneTab();
    void OnPrevPaneTab();
    void OnUpdateNextPaneTab(CCmdUI* pCmdUI);

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnClose() override;

protected:
    void ShowPaneArea() override;
    void OnSetText(const QString& text) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void resizeEvent(QResizeEvent* event) override;
    // Files dropped on the window open as File Open and Open Project open them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    BOOL OnCreate();
    // Asks about every modified document before the window closes; FALSE on Cancel.
    BOOL AskAboutAllChanges();
    std::unique_ptr<CBuildEngine> m_pBuild;
    std::unique_ptr<CBuildCommands> m_pBuildCommands;
    std::unique_ptr<CSearch> m_pSearch;
    // The debugger's commands and panes, and Run Tests (after the debugger they use).
    std::unique_ptr<CFrameDebugHost> m_pDebugHost;
    std::unique_ptr<CDebugger> m_pDebugger;
    std::unique_ptr<CTestCommands> m_pTestCommands;
    bool m_bPrepareQueued = false;
    std::unique_ptr<CLiveAnalysis> m_pAnalysis;
    std::unique_ptr<CAnalysisCommands> m_pAnalysisCommands;
    std::unique_ptr<CCodeNavigation> m_pNavigation;
    // The build's progress in the status bar, shown at most ten times a second.
    QTimer* m_pBuildStatusTimer = nullptr;
    QString m_strBuildStatus;
    // Before the analysis that it asks, it goes.
    std::unique_ptr<CCompletion> m_pCompletion;
    std::unique_ptr<CSymbolHelp> m_pSymbolHelp;
    BOOL OnCreateClient();
    void UpdateOutputFocus();
};

extern CMainFrame* g_pMainFrame;
