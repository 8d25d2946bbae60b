#include "CHelpViewer.h"

#include "CHelpPopup.h"
#include "CHelpTopicView.h"
#include "CHlpFile.h"
#include "CHlpTopicRenderer.h"
#include "CJavadocSource.h"
#include "CTopicsFoundDlg.h"

#include "framework/CWinApp.h"
#include "framework/WinHelp.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const QString kTopicScheme = QStringLiteral("topic");
const QString kPopupScheme = QStringLiteral("popup");
// A hotspot's list of the topics of keywords: "alink:a;b" (A-keywords), "klink:a;b".
const QString kALinkScheme = QStringLiteral("alink");
const QString kKLinkScheme = QStringLiteral("klink");
constexpr int kTopicRole = Qt::UserRole;
const QString kProfileSection = QStringLiteral("Help");
const QString kGeometryEntry = QStringLiteral("ViewerGeometry");
const QString kSplitterEntry = QStringLiteral("ViewerSplitter");

// The page shown names the window, else the source.
QString WindowTitle(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Vesk Help")
                           : QStringLiteral("%1 - Vesk Help").arg(title);
}

// A text shown as a menu item's: an '&' of a title stays an '&', not a mnemonic.
QString MenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// A screen reader takes a plain widget for a filler even when it is a window of its own:
// the viewer is a window to it, named by its title.
QAccessibleInterface* ViewerAccessible(const QString& className, QObject* pObject)
{
    if (className != QLatin1String("CHelpViewer") || !pObject || !pObject->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(pObject), QAccessible::Window);
}

} // namespace

CHelpViewer::CHelpViewer(QWidget* pParent) : QWidget(pParent, Qt::Window)
{
    static const bool s_bFactory = (QAccessible::installFactory(&ViewerAccessible), true);
    Q_UNUSED(s_bFactory);
    setWindowTitle(WindowTitle(QString()));
    // The viewer does not keep the application running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_openExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    m_pTabs = new QTabWidget;
    m_pContentsTree = new QTreeWidget;
    m_pContentsTree->setHeaderHidden(true);
    // Named for a screen reader, which reads the hidden header too: an empty one says
    // nothing.
    m_pContentsTree->setHeaderLabel(QString());
    m_pContentsTree->setAccessibleName(QStringLiteral("Contents"));
    m_pTabs->addTab(m_pContentsTree, QStringLiteral("&Contents"));

    m_pIndexPage = new QWidget;
    auto* pIndexLayout = new QVBoxLayout(m_pIndexPage);
    auto* pFilterLabel = new QLabel(QStringLiteral("&Type the first letters of the word:"));
    m_pFilter = new QLineEdit;
    m_pFilter->setClearButtonEnabled(true);
    pFilterLabel->setBuddy(m_pFilter);
    m_pKeywords = new QListWidget;
    m_pKeywords->setAccessibleName(QStringLiteral("Keywords"));
    m_pDisplay = new QPushButton(QStringLiteral("&Display"));
    pIndexLayout->addWidget(pFilterLabel);
    pIndexLayout->addWidget(m_pFilter);
    pIndexLayout->addWidget(m_pKeywords);
    pIndexLayout->addWidget(m_pDisplay, 0, Qt::AlignRight);
    m_pTabs->addTab(m_pIndexPage, QStringLiteral("&Index"));

    m_pFindPage = new QWidget;
    auto* pFindLayout = new QVBoxLayout(m_pFindPage);
    auto* pFindLabel = new QLabel(QStringLiteral("T&ype the words to find:"));
    m_pFindEdit = new QLineEdit;
    m_pFindEdit->setClearButtonEnabled(true);
    pFindLabel->setBuddy(m_pFindEdit);
    m_pFindResults = new QListWidget;
    m_pFindResults->setAccessibleName(QStringLiteral("Topics found"));
    m_pFindStatus = new QLabel;
    m_pFindDisplay = new QPushButton(QStringLiteral("Di&splay"));
    pFindLayout->addWidget(pFindLabel);
    pFindLayout->addWidget(m_pFindEdit);
    pFindLayout->addWidget(m_pFindResults);
    auto* pFindBar = new QHBoxLayout;
    pFindBar->addWidget(m_pFindStatus, 1);
    pFindBar->addWidget(m_pFindDisplay);
    pFindLayout->addLayout(pFindBar);
    m_pTabs->addTab(m_pFindPage, QStringLiteral("&Find"));

    auto* pTopicPane = new QWidget;
    auto* pTopicLayout = new QVBoxLayout(pTopicPane);
    pTopicLayout->setContentsMargins(0, 0, 0, 0);
    auto* pBar = new QHBoxLayout;
    auto makeButton = [](const QString& text, Qt::ArrowType arrow, const QString& tip) {
        auto* pButton = new QToolButton;
        pButton->setText(text);
        pButton->setArrowType(arrow);
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pButton->setToolTip(tip);
        pButton->setAutoRaise(true);
        return pButton;
    };
    m_pBack = makeButton(QStringLiteral("&Back"), Qt::LeftArrow,
                         QStringLiteral("The page shown before (Alt+Left, Backspace)"));
    m_pForward = makeButton(QStringLiteral("F&orward"), Qt::RightArrow,
                            QStringLiteral("The page shown after (Alt+Right)"));
    m_pHistory = makeButton(QStringLiteral("&History"), Qt::NoArrow,
                            QStringLiteral("The pages shown in this session"));
    m_pHistoryMenu = new QMenu(m_pHistory);
    m_pHistory->setMenu(m_pHistoryMenu);
    m_pHistory->setPopupMode(QToolButton::InstantPopup);
    pBar->addWidget(m_pBack);
    pBar->addWidget(m_pForward);
    pBar->addWidget(m_pHistory);
    m_pTitle = new QLabel;
    m_pTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = m_pTitle->font();
    titleFont.setBold(true);
    m_pTitle->setFont(titleFont);
    m_pOpenInBrowser = new QPushButton(QStringLiteral("Open in Bro&wser"));
    m_pOpenInBrowser->setEnabled(false);
    pBar->addWidget(m_pTitle, 1);
    pBar->addWidget(m_pOpenInBrowser);
    m_pTopicView = new CHelpTopicView;
    // Links are followed here: topics of the file, pages of the folder; the rest goes to
    // the user's browser.
    m_pTopicView->setOpenLinks(false);
    pTopicLayout->addLayout(pBar);
    pTopicLayout->addWidget(m_pTopicView);

    m_pSplitter = new QSplitter(Qt::Horizontal);
    m_pSplitter->addWidget(m_pTabs);
    m_pSplitter->addWidget(pTopicPane);
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({280, 620});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pSplitter);
    resize(900, 640);

    m_pPopup = new CHelpPopup(this);
    connect(m_pPopup, &CHelpPopup::LinkActivated, this, &CHelpViewer::OnLinkClicked);

    // Backspace goes back except where it edits text (the line edits take it first).
    for (const QKeySequence& keys :
         {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &CHelpViewer::Back);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this), &QShortcut::activated, this,
            &CHelpViewer::Forward);
    connect(m_pTopicView, &CHelpTopicView::BackRequested, this, &CHelpViewer::Back);
    connect(m_pTopicView, &CHelpTopicView::ForwardRequested, this, &CHelpViewer::Forward);
    connect(m_pBack, &QToolButton::clicked, this, &CHelpViewer::Back);
    connect(m_pForward, &QToolButton::clicked, this, &CHelpViewer::Forward);
    connect(m_pHistoryMenu, &QMenu::aboutToShow, this, &CHelpViewer::OnHistoryMenu);
    UpdateNavigation();

    connect(m_pFilter, &QLineEdit::textChanged, this, &CHelpViewer::OnFilterChanged);
    connect(m_pFilter, &QLineEdit::returnPressed, this, &CHelpViewer::OnDisplayKeyword);
    connect(m_pKeywords, &QListWidget::itemActivated, this, &CHelpViewer::OnKeywordActivated);
    connect(m_pDisplay, &QPushButton::clicked, this, &CHelpViewer::OnDisplayKeyword);
    connect(m_pFindEdit, &QLineEdit::textChanged, this, &CHelpViewer::OnFindChanged);
    connect(m_pFindEdit, &QLineEdit::returnPressed, this,
            [this] { OnFindActivated(m_pFindResults->currentItem()); });
    connect(m_pFindResults, &QListWidget::itemActivated, this, &CHelpViewer::OnFindActivated);
    connect(m_pFindDisplay, &QPushButton::clicked, this,
            [this] { OnFindActivated(m_pFindResults->currentItem()); });
    connect(m_pContentsTree, &QTreeWidget::itemActivated, this, &CHelpViewer::OnContentsActivated);
    connect(m_pContentsTree, &QTreeWidget::itemClicked, this, &CHelpViewer::OnContentsActivated);
    connect(m_pTopicView, &QTextBrowser::anchorClicked, this, &CHelpViewer::OnLinkClicked);
    connect(m_pOpenInBrowser, &QPushButton::clicked, this, &CHelpViewer::OnOpenInBrowser);
}

CHelpViewer::~CHelpViewer()
{
    // A viewer closed before has saved its placement in closeEvent; this covers one destroyed
    // while still open.
    if (isVisible())
        SaveGeometryToProfile();
}

void CHelpViewer::closeEvent(QCloseEvent* pEvent)
{
    SaveGeometryToProfile();
    QWidget::closeEvent(pEvent);
}

void CHelpViewer::SaveGeometryToProfile() const
{
    if (CWinApp* pApp = AfxGetApp()) {
        // The saved state is binary, and Base64 turns it into text that a profile string can hold.
        pApp->WriteProfileString(kProfileSection, kGeometryEntry,
                                 QString::fromLatin1(saveGeometry().toBase64()));
        pApp->WriteProfileString(kProfileSection, kSplitterEntry,
                                 QString::fromLatin1(m_pSplitter->saveState().toBase64()));
    }
}

bool CHelpViewer::RestoreGeometryFromProfile()
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return false;
    const QByteArray splitter =
        QByteArray::fromBase64(pApp->GetProfileString(kProfileSection, kSplitterEntry).toLatin1());
    if (!splitter.isEmpty())
        m_pSplitter->restoreState(splitter);
    const QByteArray geometry =
        QByteArray::fromBase64(pApp->GetProfileString(kProfileSection, kGeometryEntry).toLatin1());
    // True only when a stored window geometry was applied; the splitter is restored regardless of
    // this result.
    return !geometry.isEmpty() && restoreGeometry(geometry);
}

BOOL CHelpViewer::Execute(const QString& path, UINT command, const QString& data)
{
    // Quitting is handled before the path, so that no source is opened just to close the window.
    if (command == HELP_QUIT) {
        close();
        return TRUE;
    }
    // The window is presented even when the source cannot be read, because the topic pane then
    // holds the error; the caller learns of it by FALSE.
    const bool readable = SetHelpPath(path);
    Present();
    if (!readable)
        return FALSE;
    // Commands other than HELP_KEY and HELP_QUIT all end at the contents.
    if (command == HELP_KEY)
        ShowKeyword(data);
    else
        ShowContents();
    return TRUE;
}

bool CHelpViewer::SetHelpPath(const QString& path)
{
    const QFileInfo info(path);
    // A file that has vanished gives a null time, which differs from the loaded one and forces a
    // new attempt.
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    // An unchanged source keeps its history and the page shown. After a failed open m_pSource is
    // null, so the same path is tried again on the next call.
    if (m_pSource && path == m_strPath && modified == m_timeLoaded)
        return true;

    m_strPath = path;
    m_timeLoaded = modified;
    QString error;
    m_pSource = CHelpSource::Open(path, &error);
    // The dialog and the popup may still offer topics of the source just replaced, whose numbers
    // would now mean others.
    if (m_pTopicsFound)
        m_pTopicsFound->hide();
    m_pPopup->hide();
    // Topic numbers belong to the source they were read from.
    m_history.clear();
    m_nHistoryPos = -1;
    // The cast gives null for other kinds of source and for none, which turns the mode off.
    m_pTopicView->SetReadablePages(dynamic_cast<const CJavadocSource*>(m_pSource.get()));
    BuildIndex();
    BuildContents();
    {
        // The signal is blocked and the slot called directly below, so the results are reset
        // exactly once, even when the field was already empty and would have sent no signal.
        const QSignalBlocker blockFind(m_pFindEdit);
        m_pFindEdit->clear();
    }
    OnFindChanged(QString());
    // Only a help file holds its text; a folder of pages is searched by a browser.
    m_pTabs->setTabVisible(m_pTabs->indexOf(m_pFindPage), m_pSource && m_pSource->CanSearchText());
    if (!m_pSource) {
        setWindowTitle(WindowTitle(QString()));
        ShowMessage(error);
        return false;
    }
    setWindowTitle(WindowTitle(m_pSource->Title()));
    // An empty message clears the title, the address and the page left from the source before.
    ShowMessage(QString());
    return true;
}

void CHelpViewer::BuildIndex()
{
    const QSignalBlocker blockFilter(m_pFilter);
    m_pFilter->clear();
    m_pKeywords->clear();
    m_keywords = m_pSource ? m_pSource->Keywords() : QStringList();
    m_pKeywords->addItems(m_keywords);
    m_shownKeywords = m_keywords;
    m_pFilter->setEnabled(m_pSource != nullptr);
    m_pDisplay->setEnabled(!m_keywords.isEmpty());
}

void CHelpViewer::BuildContents()
{
    m_pContentsTree->clear();
    if (m_pSource)
        AddContents(nullptr, m_pSource->Contents());
}

void CHelpViewer::AddContents(QTreeWidgetItem* pParent, const std::vector<HelpContentsNode>& nodes)
{
    for (const HelpContentsNode& node : nodes) {
        auto* pItem = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(m_pContentsTree);
        pItem->setText(0, node.title);
        // A heading stores -1 here, by which OnContentsActivated knows to fold or unfold it
        // instead of showing a topic.
        pItem->setData(0, kTopicRole, node.topic);
        // Each node's children go below its item, depth first; a node without children ends the
        // recursion.
        AddContents(pItem, node.children);
    }
}

void CHelpViewer::ShowMessage(const QString& message)
{
    m_strMessage = message;
    m_nTopic = -1;
    m_currentUrl.clear();
    m_pTitle->clear();
    m_pTopicView->setAccessibleName(QStringLiteral("Topic"));
    setWindowTitle(WindowTitle(m_pSource ? m_pSource->Title() : QString()));
    m_pOpenInBrowser->setEnabled(false);
    m_pTopicView->setPlainText(message);
    UpdateNavigation();
}

QString CHelpViewer::PageTitle() const
{
    return m_pTitle->text();
}

void CHelpViewer::ShowKeyword(const QString& keyword)
{
    if (!m_pSource)
        return;
    // The index shows the entry the word was found under, or the word where none was.
    const HelpLookup found = m_pSource->Lookup(keyword);
    const QString shown = found.topics.isEmpty() ? keyword : found.keyword;
    m_pTabs->setCurrentWidget(m_pIndexPage);
    {
        // The slot is called directly after this, so the list is filtered once, and also when the
        // field already held the same text and would stay silent.
        const QSignalBlocker blockFilter(m_pFilter);
        m_pFilter->setText(shown);
    }
    OnFilterChanged(shown);
    ShowTopics(found.topics);
}

void CHelpViewer::ShowTopics(const QList<int>& topics)
{
    if (topics.size() == 1) {
        ShowTopic(topics.front());
        return;
    }
    // When nothing was found the page already shown stays, and only the index has moved.
    if (topics.isEmpty())
        return;
    // The dialog is made on first need and reused. Connecting inside this branch keeps a single
    // connection, so one choice shows its topic once.
    if (!m_pTopicsFound) {
        m_pTopicsFound = new CTopicsFoundDlg(this);
        connect(m_pTopicsFound, &CTopicsFoundDlg::TopicChosen, this, &CHelpViewer::ShowTopic);
    }
    QStringList titles;
    for (const int topic : topics)
        titles.append(m_pSource->TopicTitle(topic));
    // The two lists are parallel: the title at an index belongs to the topic at the same index.
    m_pTopicsFound->SetTopics(topics, titles);
    m_pTopicsFound->show();
    m_pTopicsFound->raise();
    m_pTopicsFound->activateWindow();
}

void CHelpViewer::ShowContents()
{
    // A source without contents is opened at its index, so that the user does not face an empty
    // tree.
    const bool hasContents = m_pContentsTree->topLevelItemCount() > 0;
    m_pTabs->setCurrentWidget(hasContents ? static_cast<QWidget*>(m_pContentsTree) : m_pIndexPage);
}

void CHelpViewer::ShowTopic(int topic)
{
    // The number may come from a link inside a topic, so it is checked against the source before
    // use.
    if (!m_pSource || topic < 0 || topic >= m_pSource->TopicCount())
        return;
    Navigate({topic, m_pSource->TopicUrl(topic), m_pSource->TopicTitle(topic)});
}

void CHelpViewer::ShowKeywordLink(bool associative, const QStringList& keywords)
{
    const auto* pHelp = dynamic_cast<const CHlpFile*>(m_pSource.get());
    const QList<int> topics =
        pHelp ? pHelp->TopicsForKeywordLink(associative, keywords) : QList<int>();
    if (!topics.isEmpty()) {
        ShowTopics(topics);
        return;
    }
    m_pPopup->View()->SetHotspotFinder({});
    m_pPopup->View()->setPlainText(QStringLiteral("There are no related topics."));
    m_pPopup->ShowNear(QCursor::pos(), std::max(240, m_pTopicView->width() * 3 / 4));
}

void CHelpViewer::ShowPopup(int topic)
{
    if (!m_pSource || topic < 0 || topic >= m_pSource->TopicCount())
        return;
    // The topic is rendered first, because ShowNear measures the finished document.
    RenderTopic(topic, m_pPopup->View());
    // Three quarters of the topic view, but at least 240: a view 800 wide allows 600, and one 300
    // wide allows 240 instead of 225.
    m_pPopup->ShowNear(QCursor::pos(), std::max(240, m_pTopicView->width() * 3 / 4));
}

void CHelpViewer::Navigate(const Page& page)
{
    // Going to the page that is already current adds no entry and keeps those ahead of it.
    if (m_nHistoryPos < 0 || !(m_history[size_t(m_nHistoryPos)] == page)) {
        // Entries after the position are dropped before the new one is added: with A, B, C and
        // position 1, going to D leaves A, B, D and position 2. At -1 the size becomes 0 and the
        // page is the first.
        m_history.resize(size_t(m_nHistoryPos + 1));
        m_history.push_back(page);
        m_nHistoryPos = int(m_history.size()) - 1;
    }
    Display(page);
}

void CHelpViewer::Display(const Page& page)
{
    m_strMessage.clear();
    m_nTopic = page.topic;
    m_currentUrl = page.url;
    m_pPopup->hide();
    if (page.url.isEmpty()) {
        m_pTopicView->setSource(QUrl());
        RenderTopic(page.topic, m_pTopicView);
    } else {
        m_pTopicView->setSource(page.url);
    }
    // A page reached by a link is named by its own title.
    const QString title =
        page.title.isEmpty()
            ? m_pTopicView->document()->metaInformation(QTextDocument::DocumentTitle).trimmed()
            : page.title;
    m_pTitle->setText(title);
    m_pTopicView->setAccessibleName(title.isEmpty() ? QStringLiteral("Topic") : title);
    setWindowTitle(WindowTitle(!title.isEmpty() ? title
                               : m_pSource      ? m_pSource->Title()
                                                : QString()));
    m_pOpenInBrowser->setEnabled(!page.url.isEmpty());
    UpdateNavigation();
}

void CHelpViewer::RenderTopic(int topic, CHelpTopicView* pView) const
{
    const auto* pHelp = dynamic_cast<const CHlpFile*>(m_pSource.get());
    if (!pHelp) {
        // A finder left from an earlier topic would keep answering for pictures that are no longer
        // shown.
        pView->SetHotspotFinder({});
        pView->setHtml(m_pSource->TopicHtml(topic));
        return;
    }
    // The topic as its author formatted it; its pictures' hotspots are links too.
    auto content = std::make_shared<const HlpTopicContent>(pHelp->TopicContent(topic));
    CHlpTopicRenderer::Render(*content, pView->document());
    // The finder shares ownership of the content, because the view asks it for links long after
    // this function has returned; it is released when the next finder replaces it.
    pView->SetHotspotFinder([content](const QString& image, QPoint point) {
        return CHlpTopicRenderer::HotspotLink(*content, image, point);
    });
}

void CHelpViewer::UpdateNavigation()
{
    m_pBack->setEnabled(CanGoBack());
    m_pForward->setEnabled(CanGoForward());
    m_pHistory->setEnabled(!m_history.empty());
}

void CHelpViewer::Back()
{
    if (CanGoBack())
        GoToHistory(m_nHistoryPos - 1);
}

void CHelpViewer::Forward()
{
    if (CanGoForward())
        GoToHistory(m_nHistoryPos + 1);
}

void CHelpViewer::GoToHistory(int index)
{
    if (index < 0 || index >= int(m_history.size()))
        return;
    // Only the position moves. Display is called instead of Navigate, which would cut off the
    // entries after this one and leave nothing to go forward to.
    m_nHistoryPos = index;
    Display(m_history[size_t(index)]);
}

QStringList CHelpViewer::HistoryTitles() const
{
    QStringList titles;
    for (const Page& page : m_history) {
        QString title = page.title;
        // A page reached by a link was recorded without a title, so it is listed by file name and
        // fragment, such as "List.html#size".
        if (title.isEmpty())
            title = page.url.fileName() +
                    (page.url.hasFragment() ? QLatin1Char('#') + page.url.fragment() : QString());
        titles.append(title);
    }
    return titles;
}

void CHelpViewer::OnHistoryMenu()
{
    m_pHistoryMenu->clear();
    const QStringList titles = HistoryTitles();
    // The latest first, as a list of places visited reads.
    for (int i = int(titles.size()) - 1; i >= 0; --i) {
        QAction* pAction = m_pHistoryMenu->addAction(MenuText(titles[i]));
        pAction->setCheckable(true);
        pAction->setChecked(i == m_nHistoryPos);
        connect(pAction, &QAction::triggered, this, [this, i] { GoToHistory(i); });
    }
}

void CHelpViewer::OnFilterChanged(const QString& text)
{
    // The list narrows to the keywords that begin with the text, followed by those that
    // hold it further in, each part in the index's order; the first that begins with it is
    // chosen (an equal one before it). When none holds it, the list shows them all at the
    // nearest one, as an index shows where a word would be.
    QStringList shown;
    if (!text.isEmpty()) {
        QStringList inside;
        for (const QString& keyword : m_keywords) {
            const qsizetype at = keyword.indexOf(text, 0, Qt::CaseInsensitive);
            if (at == 0)
                shown.append(keyword);
            else if (at > 0)
                inside.append(keyword);
        }
        shown += inside;
    }
    const bool narrowed = !shown.isEmpty();
    if (!narrowed)
        shown = m_keywords;
    if (m_pKeywords->count() != shown.size() || m_shownKeywords != shown) {
        m_pKeywords->clear();
        m_pKeywords->addItems(shown);
        m_shownKeywords = shown;
    }
    int best = -1;
    if (narrowed) {
        best = 0;
        for (int row = 0; row < shown.size(); ++row) {
            if (CHelpSource::SameKeyword(shown[row], text)) {
                best = row;
                break;
            }
        }
    } else {
        best = CHelpSource::NearestKeyword(m_keywords, text);
    }
    QListWidgetItem* pBest = best >= 0 ? m_pKeywords->item(best) : nullptr;
    m_pKeywords->setCurrentItem(pBest);
    if (pBest)
        m_pKeywords->scrollToItem(pBest, QAbstractItemView::PositionAtTop);
}

void CHelpViewer::OnKeywordActivated(QListWidgetItem* pItem)
{
    // OnDisplayKeyword passes the list's current item, which is null when there is none.
    if (m_pSource && pItem)
        ShowTopics(m_pSource->TopicsForKeyword(pItem->text()));
}

void CHelpViewer::OnDisplayKeyword()
{
    OnKeywordActivated(m_pKeywords->currentItem());
}

void CHelpViewer::OnFindChanged(const QString& words)
{
    m_pFindResults->clear();
    // The search runs on each change of the field. Without a source the result is empty, so the
    // loop below never touches a null m_pSource.
    const QList<int> topics = m_pSource ? m_pSource->SearchText(words) : QList<int>();
    for (const int topic : topics) {
        // Giving the list as parent appends the item to it, in the order the topics were found.
        auto* pItem = new QListWidgetItem(m_pSource->TopicTitle(topic), m_pFindResults);
        pItem->setData(kTopicRole, topic);
    }
    if (!topics.isEmpty())
        m_pFindResults->setCurrentRow(0);
    m_pFindDisplay->setEnabled(!topics.isEmpty());
    // A blank field shows no count at all, while words without a match read "0 topics found".
    m_pFindStatus->setText(words.trimmed().isEmpty() ? QString()
                           : topics.size() == 1
                               ? QStringLiteral("1 topic found")
                               : QStringLiteral("%1 topics found").arg(topics.size()));
}

void CHelpViewer::OnFindActivated(QListWidgetItem* pItem)
{
    if (pItem)
        ShowTopic(pItem->data(kTopicRole).toInt());
}

void CHelpViewer::OnContentsActivated(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    const int topic = pItem->data(0, kTopicRole).toInt();
    if (topic >= 0)
        ShowTopic(topic);
    else
        pItem->setExpanded(!pItem->isExpanded());
}

void CHelpViewer::OnLinkClicked(const QUrl& url)
{
    if (url.scheme() == kALinkScheme || url.scheme() == kKLinkScheme) {
        ShowKeywordLink(url.scheme() == kALinkScheme,
                        url.path(QUrl::FullyDecoded).split(QLatin1Char(';'), Qt::SkipEmptyParts));
        return;
    }
    if (url.scheme() == kTopicScheme || url.scheme() == kPopupScheme) {
        bool ok = false;
        const int topic = url.path().toInt(&ok);
        if (!ok)
            return;
        if (url.scheme() == kPopupScheme)
            ShowPopup(topic);
        else
            ShowTopic(topic);
        return;
    }
    const QUrl target = m_currentUrl.resolved(url);
    if (target.isLocalFile()) {
        Navigate({-1, target, QString()});
        return;
    }
    m_openExternal(target);
}

void CHelpViewer::OnOpenInBrowser()
{
    if (!m_currentUrl.isEmpty())
        m_openExternal(m_currentUrl);
}

void CHelpViewer::Present()
{
    // show() would leave a minimized window minimized, so that case needs showNormal().
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
