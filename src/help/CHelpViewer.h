#pragma once

// The help viewer: a window of its own that shows a help source (a WinHelp file or a
// javadoc folder) the way the help engine's calls ask. HELP_KEY looks the word up: a word
// of one topic shows it at once, one of several topics opens the "Topics Found" chooser,
// an unknown one leaves the index at the nearest keyword. HELP_FINDER shows the contents.
// A path that is empty or cannot be read shows a plain message.
//
// Every page shown, a topic of the file or a page of the folder, goes into the history
// (Back, Forward, History); popup topics show in a popup window and stay out of it.

#include "CHelpSource.h"

#include "framework/Types.h"

#include <QDateTime>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CHelpPopup;
class CHelpTopicView;
class CTopicsFoundDlg;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CHelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit CHelpViewer(QWidget* pParent = nullptr);
    ~CHelpViewer() override;

    // One call of the help engine: shows the viewer with the help source at path as the
    // command says. Returns FALSE when the source could not be read.
    BOOL Execute(const QString& path, UINT command, const QString& data);

    // Reads the help source unless it is the one shown already, unchanged. Returns false
    // when it cannot be read; the viewer then shows why.
    bool SetHelpPath(const QString& path);
    QString HelpPath() const { return m_strPath; }
    const CHelpSource* Source() const { return m_pSource.get(); }

    void ShowKeyword(const QString& keyword);
    void ShowContents();
    void ShowTopic(int topic);
    // Shows a topic in the popup window over the page.
    void ShowPopup(int topic);
    // What an ALink or KLink hotspot does: the topics of the keywords to choose from, one
    // topic at once, none said in the popup window.
    void ShowKeywordLink(bool associative, const QStringList& keywords);

    // The topic shown, -1 for none (a message, a page reached by a link, nothing yet).
    int CurrentTopic() const { return m_nTopic; }
    // The page shown (with its anchor), empty for a topic of a help file.
    QUrl CurrentUrl() const { return m_currentUrl; }
    // The message shown in place of a topic, empty when there is none.
    QString Message() const { return m_strMessage; }
    QString PageTitle() const;

    void Back();
    void Forward();
    bool CanGoBack() const { return m_nHistoryPos > 0; }
    bool CanGoForward() const { return m_nHistoryPos + 1 < int(m_history.size()); }
    // The titles of the pages shown, oldest first, and the one shown now.
    QStringList HistoryTitles() const;
    int HistoryPosition() const { return m_nHistoryPos; }
    void GoToHistory(int index);

    // The window size and place kept in the profile between sessions.
    void SaveGeometryToProfile() const;
    bool RestoreGeometryFromProfile();

    // The chooser of the last keyword with several topics; null before there was one.
    CTopicsFoundDlg* TopicsFoundDialog() const { return m_pTopicsFound; }
    CHelpPopup* PopupWindow() const { return m_pPopup; }
    QTabWidget* Tabs() const { return m_pTabs; }
    QWidget* IndexPage() const { return m_pIndexPage; }
    QLineEdit* FilterEdit() const { return m_pFilter; }
    QListWidget* KeywordList() const { return m_pKeywords; }
    QTreeWidget* ContentsTree() const { return m_pContentsTree; }
    // Find: the words typed, the titles of the topics that hold them all.
    QWidget* FindPage() const { return m_pFindPage; }
    QLineEdit* FindEdit() const { return m_pFindEdit; }
    QListWidget* FindResults() const { return m_pFindResults; }
    QLabel* FindStatus() const { return m_pFindStatus; }
    CHelpTopicView* TopicView() const { return m_pTopicView; }
    QPushButton* OpenInBrowserButton() const { return m_pOpenInBrowser; }
    QToolButton* BackButton() const { return m_pBack; }
    QToolButton* ForwardButton() const { return m_pForward; }
    QToolButton* HistoryButton() const { return m_pHistory; }

    // What opens a page in the user's browser (QDesktopServices unless replaced).
    using ExternalOpener = std::function<bool(const QUrl&)>;
    void SetExternalOpener(ExternalOpener opener) { m_openExternal = std::move(opener); }

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    struct Page {
        int topic = -1; // of the source, -1 for a page reached by a link
        QUrl url;       // the page of a javadoc folder, with its anchor
        QString title;  // empty: the page's own
        bool operator==(const Page& other) const
        {
            return topic == other.topic && url == other.url;
        }
    };

    void BuildIndex();
    void BuildContents();
    void AddContents(QTreeWidgetItem* pParent, const std::vector<HelpContentsNode>& nodes);
    void ShowMessage(const QString& message);
    void ShowTopics(const QList<int>& topics);
    void Navigate(const Page& page);
    void Display(const Page& page);
    void RenderTopic(int topic, CHelpTopicView* pView) const;
    void UpdateNavigation();
    void OnFilterChanged(const QString& text);
    void OnKeywordActivated(QListWidgetItem* pItem);
    void OnDisplayKeyword();
    void OnContentsActivated(QTreeWidgetItem* pItem);
    void OnFindChanged(const QString& words);
    void OnFindActivated(QListWidgetItem* pItem);
    void OnLinkClicked(const QUrl& url);
    void OnOpenInBrowser();
    void OnHistoryMenu();
    void Present();

    std::unique_ptr<CHelpSource> m_pSource;
    QString m_strPath;
    QDateTime m_timeLoaded; // of the file or folder read, to see it changed
    QString m_strMessage;
    int m_nTopic = -1;
    QUrl m_currentUrl;
    QStringList m_keywords;
    QStringList m_shownKeywords; // in the list now
    std::vector<Page> m_history;
    int m_nHistoryPos = -1;

    QSplitter* m_pSplitter = nullptr;
    QTabWidget* m_pTabs = nullptr;
    QWidget* m_pIndexPage = nullptr;
    QLineEdit* m_pFilter = nullptr;
    QListWidget* m_pKeywords = nullptr;
    QPushButton* m_pDisplay = nullptr;
    QTreeWidget* m_pContentsTree = nullptr;
    QWidget* m_pFindPage = nullptr;
    QLineEdit* m_pFindEdit = nullptr;
    QListWidget* m_pFindResults = nullptr;
    QLabel* m_pFindStatus = nullptr;
    QPushButton* m_pFindDisplay = nullptr;
    QToolButton* m_pBack = nullptr;
    QToolButton* m_pForward = nullptr;
    QToolButton* m_pHistory = nullptr;
    QMenu* m_pHistoryMenu = nullptr;
    QLabel* m_pTitle = nullptr;
    CHelpTopicView* m_pTopicView = nullptr;
    QPushButton* m_pOpenInBrowser = nullptr;
    CTopicsFoundDlg* m_pTopicsFound = nullptr;
    CHelpPopup* m_pPopup = nullptr;
    ExternalOpener m_openExternal;
};
