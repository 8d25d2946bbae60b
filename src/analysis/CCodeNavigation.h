#pragma once

// Moving about the code with javac's model: Go to Definition (F12, or a click with Ctrl
// held) opens the declaration of the name at the caret in the project's source, or in
// the JDK's own source (read-only) when the JDK's source archive is installed, else its
// javadoc page in the help viewer; Find Usages (Shift+F12) lists every reference of it
// in the project's sources in the Usages pane; Back and Forward (Alt+Left, Alt+Right)
// walk the places those jumps went to and came from, across editors. It keeps the
// Outline of the active editor, and Go to Symbol (Ctrl+Shift+O) opens a type or member of
// the project by its name. The commands' table is on the main window's route for the
// window's life.

#include "CNavigationHistory.h"

#include "framework/CCmdTarget.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>

class CDravoltView;
class CLiveAnalysis;
class CMDIFrameWnd;
class CGotoSymbolDlg;
class COutlineView;
class CUsagesWnd;
class QMdiSubWindow;

class CCodeNavigation : public QObject, public CCmdTarget
{
    Q_OBJECT
public:
    // helpPath gives the help file chosen in Help Setup (a javadoc folder shows the JDK's
    // pages that have no source to open).
    CCodeNavigation(CMDIFrameWnd& frame, CLiveAnalysis& analysis,
                    std::function<QString()> helpPath);
    ~CCodeNavigation() override;
    CCodeNavigation(const CCodeNavigation&) = delete;
    CCodeNavigation& operator=(const CCodeNavigation&) = delete;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    void OnGotoDefinition();
    void OnUpdateGotoDefinition(CCmdUI* pCmdUI);
    void OnFindUsages();
    void OnGotoSymbol();
    void OnUpdateGotoSymbol(CCmdUI* pCmdUI);
    void OnNavigateBack();
    void OnUpdateNavigateBack(CCmdUI* pCmdUI);
    void OnNavigateForward();
    void OnUpdateNavigateForward(CCmdUI* pCmdUI);

    // The declaration of the name at byte position nPos of pView; from is the place the
    // jump leaves, kept for Back.
    void GoToDefinition(CDravoltView* pView, long nPos, const NavigationPlace& from);
    // What a define reply says, acted on: the source opened at the declaration, the JDK's
    // source written out and opened read-only, or the javadoc page shown.
    void ShowDefinition(const NavigationPlace& from, const QString& name,
                        const QList<QStringList>& records);
    // Opens a place and keeps the jump in the history; null when it cannot be opened.
    CDravoltView* JumpTo(const NavigationPlace& from, const NavigationPlace& to);

    // The usages of the name at byte position nPos of pView in the Usages pane.
    void FindUsages(CDravoltView* pView, long nPos);
    // The Usages pane (in the panes area from the first Find Usages on).
    CUsagesWnd& UsagesPane() const { return *m_pUsages; }
    // The project's Java sources and those of the open editors, for the usages and the
    // symbols.
    static QStringList ProjectSources();

    // The Outline, for the window to place beside the project tree (it owns it then).
    COutlineView& Outline() const;
    // Go to Symbol's box while it is open, else null.
    CGotoSymbolDlg* GotoSymbolDialog() const;

    const CNavigationHistory& History() const { return m_history; }
    // The place of pView's caret.
    static NavigationPlace CaretPlace(CDravoltView* pView);
    // The folder the JDK's sources are written to for reading
    // ($XDG_CACHE_HOME/vesk/jdk-sources); each JDK has a folder of its own in it.
    static QString JdkSourceFolder();

    // The editor of the active editor window, or null.
    CDravoltView* ActiveEditor() const;

signals:
    // A define reply has been acted on (tests wait for it).
    void DefinitionDone();
    // A usages reply has been shown in the pane.
    void UsagesDone();

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void OnEditorActivated(QMdiSubWindow* pWindow);
    // Opens a place: the file's editor (a JDK source read-only) at the line and column.
    CDravoltView* Open(const NavigationPlace& place);
    QString WriteJdkSource(const QString& entry, const QString& text);

    CMDIFrameWnd& m_frame;
    CLiveAnalysis& m_analysis;
    std::function<QString()> m_helpPath;
    CNavigationHistory m_history;
    quint64 m_nDefinition = 0;
    quint64 m_nUsages = 0;
    // Owned by the panes area once added to it, by this object before.
    CUsagesWnd* m_pUsages = nullptr;
    bool m_bUsagesAdded = false;
    QPointer<COutlineView> m_pOutline;
    QPointer<CGotoSymbolDlg> m_pGotoSymbol;
    quint64 m_nSymbols = 0;
    // A press with Ctrl held on an editor: where, and the caret's place before it.
    QPoint m_pressPoint;
    NavigationPlace m_pressFrom;
    bool m_bCtrlPress = false;
};
