#pragma once

// The help viewer: a window of its own that shows a help source (a WinHelp file or a
// javadoc folder) the way the help engine's calls ask. HELP_KEY puts the keyword into the
// index: a keyword of one topic shows it at once, one of several topics opens the "Topics
// Found" chooser, an unknown one leaves the index at the nearest keyword. HELP_FINDER
// shows the contents. A path that is empty or cannot be read shows a plain message.

#include "CHelpSource.h"

#include "framework/Types.h"

#include <QDateTime>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class CTopicsFoundDlg;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;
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

    // The topic shown, -1 for none (a message, or nothing chosen yet).
    int CurrentTopic() const { return m_nTopic; }
    // The message shown in place of a topic, empty when there is none.
    QString Message() const { return m_strMessage; }

    // The chooser of the last keyword with several topics; null before there was one.
    CTopicsFoundDlg* TopicsFoundDialog() const { return m_pTopicsFound; }
    QTabWidget* Tabs() const { return m_pTabs; }
    QWidget* IndexPage() const { return m_pIndexPage; }
    QLineEdit* FilterEdit() const { return m_pFilter; }
    QListWidget* KeywordList() const { return m_pKeywords; }
    QTreeWidget* ContentsTree() const { return m_pContentsTree; }
    QTextBrowser* TopicView() const { return m_pTopicView; }
    QPushButton* OpenInBrowserButton() const { return m_pOpenInBrowser; }

    // What opens a page in the user's browser (QDesktopServices unless replaced).
    using ExternalOpener = std::function<bool(const QUrl&)>;
    void SetExternalOpener(ExternalOpener opener) { m_openExternal = std::move(opener); }

private:
    void BuildIndex();
    void BuildContents();
    void AddContents(QTreeWidgetItem* pParent, const std::vector<HelpContentsNode>& nodes);
    void ShowMessage(const QString& message);
    void ShowTopics(const QList<int>& topics);
    void OnFilterChanged(const QString& text);
    void OnKeywordActivated(QListWidgetItem* pItem);
    void OnDisplayKeyword();
    void OnContentsActivated(QTreeWidgetItem* pItem);
    void OnLinkClicked(const QUrl& url);
    void OnOpenInBrowser();
    void Present();

    std::unique_ptr<CHelpSource> m_pSource;
    QString m_strPath;
    QDateTime m_timeLoaded; // of the file or folder read, to see it changed
    QString m_strMessage;
    int m_nTopic = -1;
    QStringList m_keywords;

    QTabWidget* m_pTabs = nullptr;
    QWidget* m_pIndexPage = nullptr;
    QLineEdit* m_pFilter = nullptr;
    QListWidget* m_pKeywords = nullptr;
    QPushButton* m_pDisplay = nullptr;
    QTreeWidget* m_pContentsTree = nullptr;
    QLabel* m_pTitle = nullptr;
    QTextBrowser* m_pTopicView = nullptr;
    QPushButton* m_pOpenInBrowser = nullptr;
    CTopicsFoundDlg* m_pTopicsFound = nullptr;
    ExternalOpener m_openExternal;
};
