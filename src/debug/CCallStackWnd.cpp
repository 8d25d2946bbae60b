#include "CCallStackWnd.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

CCallStackWnd::CCallStackWnd(QWidget* parent)
    : QWidget(parent), m_pThreadList(new QComboBox(this)), m_pFrameList(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("Call Stack"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    auto* pRow = new QHBoxLayout;
    auto* pLabel = new QLabel(QStringLiteral("&Thread:"), this);
    pLabel->setBuddy(m_pThreadList);
    pRow->addWidget(pLabel);
    pRow->addWidget(m_pThreadList, 1);
    pLayout->addLayout(pRow);
    pLayout->addWidget(m_pFrameList, 1);
    m_pThreadList->setAccessibleName(QStringLiteral("Thread"));
    m_pFrameList->setAccessibleName(QStringLiteral("Call Stack"));
    m_pFrameList->setHeaderLabels({QStringLiteral("Method"), QStringLiteral("Line")});
    m_pFrameList->setRootIsDecorated(false);
    m_pFrameList->setUniformRowHeights(true);
    setFocusProxy(m_pFrameList);
    connect(m_pFrameList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* pItem) {
        const int nIndex = m_pFrameList->indexOfTopLevelItem(pItem);
        if (nIndex >= 0 && nIndex < int(m_frames.size()))
            emit FrameChosen(m_frames[std::size_t(nIndex)]);
    });
    connect(m_pFrameList, &QTreeWidget::itemActivated, m_pFrameList, &QTreeWidget::itemClicked);
    connect(m_pThreadList, &QComboBox::activated, this, [this](int nIndex) {
        if (nIndex >= 0 && nIndex < int(m_threads.size()))
            emit ThreadChosen(m_threads[std::size_t(nIndex)].nId);
    });
}

void CCallStackWnd::ShowStop(const std::vector<DebugThread>& threads, qint64 nThread,
                             const std::vector<DebugFrame>& frames)
{
    ShowThreads(threads, nThread);
    ShowFrames(frames);
}

void CCallStackWnd::ShowThreads(const std::vector<DebugThread>& threads, qint64 nThread)
{
    m_threads = threads;
    const QSignalBlocker blocker(m_pThreadList);
    m_pThreadList->clear();
    for (const DebugThread& thread : threads) {
        m_pThreadList->addItem(thread.bStopped
                                   ? QStringLiteral("%1 (stopped)").arg(thread.name)
                                   : QStringLiteral("%1 (%2)").arg(thread.name, thread.state));
        if (thread.nId == nThread)
            m_pThreadList->setCurrentIndex(m_pThreadList->count() - 1);
    }
}

void CCallStackWnd::ShowFrames(const std::vector<DebugFrame>& frames)
{
    m_frames = frames;
    m_pFrameList->clear();
    for (const DebugFrame& frame : frames) {
        auto* pItem = new QTreeWidgetItem(m_pFrameList);
        pItem->setText(0, frame.className + u'.' + frame.method);
        pItem->setText(1, frame.source.isEmpty() ? QStringLiteral("(no source)")
                                                 : frame.source.section(u'/', -1) + u':' +
                                                       QString::number(frame.nLine));
    }
    if (m_pFrameList->topLevelItemCount() > 0)
        m_pFrameList->setCurrentItem(m_pFrameList->topLevelItem(0));
}

void CCallStackWnd::Clear()
{
    m_threads.clear();
    m_pThreadList->clear();
    ShowFrames({});
}
