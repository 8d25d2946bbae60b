#include "CHelpViewer.h"

#include "CTopicsFoundDlg.h"

#include "framework/WinHelp.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

const QString kTopicScheme = QStringLiteral("topic");
constexpr int kTopicRole = Qt::UserRole;

QString WindowTitle(const QString& sourceTitle)
{
    return sourceTitle.isEmpty() ? QStringLiteral("Vesk Help")
                                 : QStringLiteral("%1 - Vesk Help").arg(sourceTitle);
}

} // namespace

CHelpViewer::CHelpViewer(QWidget* pParent) : QWidget(pParent, Qt::Window)
{
    setWindowTitle(WindowTitle(QString()));
    // The viewer does not keep the application running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_openExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    m_pTabs = new QTabWidget;
    m_pContentsTree = new QTreeWidget;
    m_pContentsTree->setHeaderHidden(true);
    m_pTabs->addTab(m_pContentsTree, QStringLiteral("&Contents"));

    m_pIndexPage = new QWidget;
    auto* pIndexLayout = new QVBoxLayout(m_pIndexPage);
    auto* pFilterLabel = new QLabel(QStringLiteral("&Type the first letters of the word:"));
    m_pFilter = new QLineEdit;
    m_pFilter->setClearButtonEnabled(true);
    pFilterLabel->setBuddy(m_pFilter);
    m_pKeywords = new QListWidget;
    m_pDisplay = new QPushButton(QStringLiteral("&Display"));
    pIndexLayout->addWidget(pFilterLabel);
    pIndexLayout->addWidget(m_pFilter);
    pIndexLayout->addWidget(m_pKeywords);
    pIndexLayout->addWidget(m_pDisplay, 0, Qt::AlignRight);
    m_pTabs->addTab(m_pIndexPage, QStringLiteral("&Index"));

    auto* pTopicPane = new QWidget;
    auto* pTopicLayout = new QVBoxLayout(pTopicPane);
    pTopicLayout->setContentsMargins(0, 0, 0, 0);
    auto* pBar = new QHBoxLayout;
    m_pTitle = new QLabel;
    m_pTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = m_pTitle->font();
    titleFont.setBold(true);
    m_pTitle->setFont(titleFont);
    m_pOpenInBrowser = new QPushButton(QStringLiteral("Open in &Browser"));
    m_pOpenInBrowser->setEnabled(false);
    pBar->addWidget(m_pTitle, 1);
    pBar->addWidget(m_pOpenInBrowser);
    m_pTopicView = new QTextBrowser;
    // Links are followed here: topics of the file, pages of the folder; the rest goes to
    // the user's browser.
    m_pTopicView->setOpenLinks(false);
    pTopicLayout->addLayout(pBar);
    pTopicLayout->addWidget(m_pTopicView);

    auto* pSplitter = new QSplitter(Qt::Horizontal);
    pSplitter->addWidget(m_pTabs);
    pSplitter->addWidget(pTopicPane);
    pSplitter->setStretchFactor(0, 0);
    pSplitter->setStretchFactor(1, 1);
    pSplitter->setSizes({280, 620});
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pSplitter);
    resize(900, 640);

    connect(m_pFilter, &QLineEdit::textChanged, this, &CHelpViewer::OnFilterChanged);
    connect(m_pFilter, &QLineEdit::returnPressed, this, &CHelpViewer::OnDisplayKeyword);
    connect(m_pKeywords, &QListWidget::itemActivated, this, &CHelpViewer::OnKeywordActivated);
    connect(m_pDisplay, &QPushButton::clicked, this, &CHelpViewer::OnDisplayKeyword);
    connect(m_pContentsTree, &QTreeWidget::itemActivated, this, &CHelpViewer::OnContentsActivated);
    connect(m_pContentsTree, &QTreeWidget::itemClicked, this, &CHelpViewer::OnContentsActivated);
    connect(m_pTopicView, &QTextBrowser::anchorClicked, this, &CHelpViewer::OnLinkClicked);
    connect(m_pOpenInBrowser, &QPushButton::clicked, this, &CHelpViewer::OnOpenInBrowser);
}

CHelpViewer::~CHelpViewer() = default;

BOOL CHelpViewer::Execute(const QString& path, UINT command, const QString& data)
{
    if (command == HELP_QUIT) {
        close();
        return TRUE;
    }
    const bool readable = SetHelpPath(path);
    Present();
    if (!readable)
        return FALSE;
    if (command == HELP_KEY)
        ShowKeyword(data);
    else
        ShowContents();
    return TRUE;
}

bool CHelpViewer::SetHelpPath(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (m_pSource && path == m_strPath && modified == m_timeLoaded)
        return true;

    m_strPath = path;
    m_timeLoaded = modified;
    QString error;
    m_pSource = CHelpSource::Open(path, &error);
    if (m_pTopicsFound)
        m_pTopicsFound->hide();
    BuildIndex();
    BuildContents();
    if (!m_pSource) {
        setWindowTitle(WindowTitle(QString()));
        ShowMessage(error);
        return false;
    }
    setWindowTitle(WindowTitle(m_pSource->Title()));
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
        pItem->setData(0, kTopicRole, node.topic);
        AddContents(pItem, node.children);
    }
}

void CHelpViewer::ShowMessage(const QString& message)
{
    m_strMessage = message;
    m_nTopic = -1;
    m_pTitle->clear();
    m_pOpenInBrowser->setEnabled(false);
    m_pTopicView->setPlainText(message);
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
    if (topics.isEmpty())
        return;
    if (!m_pTopicsFound) {
        m_pTopicsFound = new CTopicsFoundDlg(this);
        connect(m_pTopicsFound, &CTopicsFoundDlg::TopicChosen, this, &CHelpViewer::ShowTopic);
    }
    QStringList titles;
    for (const int topic : topics)
        titles.append(m_pSource->TopicTitle(topic));
    m_pTopicsFound->SetTopics(topics, titles);
    m_pTopicsFound->show();
    m_pTopicsFound->raise();
    m_pTopicsFound->activateWindow();
}

void CHelpViewer::ShowContents()
{
    const bool hasContents = m_pContentsTree->topLevelItemCount() > 0;
    m_pTabs->setCurrentWidget(hasContents ? static_cast<QWidget*>(m_pContentsTree) : m_pIndexPage);
}

void CHelpViewer::ShowTopic(int topic)
{
    if (!m_pSource || topic < 0 || topic >= m_pSource->TopicCount())
        return;
    m_strMessage.clear();
    m_nTopic = topic;
    m_pTitle->setText(m_pSource->TopicTitle(topic));
    const QUrl page = m_pSource->TopicUrl(topic);
    if (page.isEmpty()) {
        m_pTopicView->setHtml(m_pSource->TopicHtml(topic));
    } else {
        m_pTopicView->setSource(page);
    }
    m_pOpenInBrowser->setEnabled(!page.isEmpty());
}

void CHelpViewer::OnFilterChanged(const QString& text)
{
    // The list narrows to the keywords holding the text. When none does, it shows them all
    // at the nearest one, as an index shows where a word would be.
    QListWidgetItem* pBest = nullptr;
    int visible = 0;
    for (int row = 0; row < m_pKeywords->count(); ++row) {
        QListWidgetItem* pItem = m_pKeywords->item(row);
        const bool show = pItem->text().contains(text, Qt::CaseInsensitive);
        pItem->setHidden(!show);
        if (!show)
            continue;
        ++visible;
        const bool exact = CHelpSource::SameKeyword(pItem->text(), text);
        const bool starts = pItem->text().startsWith(text, Qt::CaseInsensitive);
        if (!pBest || (exact && !CHelpSource::SameKeyword(pBest->text(), text)) ||
            (starts && !pBest->text().startsWith(text, Qt::CaseInsensitive)))
            pBest = pItem;
    }
    if (visible == 0) {
        for (int row = 0; row < m_pKeywords->count(); ++row)
            m_pKeywords->item(row)->setHidden(false);
        const int nearest = CHelpSource::NearestKeyword(m_keywords, text);
        pBest = nearest >= 0 ? m_pKeywords->item(nearest) : nullptr;
    }
    m_pKeywords->setCurrentItem(pBest);
    if (pBest)
        m_pKeywords->scrollToItem(pBest, QAbstractItemView::PositionAtTop);
}

void CHelpViewer::OnKeywordActivated(QListWidgetItem* pItem)
{
    if (m_pSource && pItem)
        ShowTopics(m_pSource->TopicsForKeyword(pItem->text()));
}

void CHelpViewer::OnDisplayKeyword()
{
    OnKeywordActivated(m_pKeywords->currentItem());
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
    if (url.scheme() == kTopicScheme) {
        bool ok = false;
        const int topic = url.path().toInt(&ok);
        if (ok)
            ShowTopic(topic);
        return;
    }
    const QUrl target = m_pTopicView->source().resolved(url);
    if (target.isLocalFile()) {
        m_pTopicView->setSource(target);
        return;
    }
    m_openExternal(target);
}

void CHelpViewer::OnOpenInBrowser()
{
    const QUrl page = m_pTopicView->source();
    if (!page.isEmpty())
        m_openExternal(page);
}

void CHelpViewer::Present()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}
