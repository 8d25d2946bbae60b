#include "CPaneArea.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CPaneArea::CPaneArea(QWidget* parent)
    : QWidget(parent), m_pTabs(new QTabBar(this)), m_pStack(new QStackedWidget(this))
{
    // It grows and shrinks with the window as a pane of text does, and goes down to no
    // height when the row is hidden: the layout sets no minimum size on the area (the
    // area would keep it through the splitter's collapse).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSizeConstraint(QLayout::SetNoConstraint);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pStack, 1);
    pLayout->addWidget(m_pTabs);
    // The tabs under the panes, as in the bottom row of most programs of the kind; the
    // keyboard goes from pane to pane by F6 and Ctrl+Shift+Page Up/Down, not into the tabs.
    m_pTabs->setShape(QTabBar::RoundedSouth);
    m_pTabs->setDocumentMode(true);
    m_pTabs->setDrawBase(false);
    m_pTabs->setExpanding(false);
    m_pTabs->setFocusPolicy(Qt::NoFocus);
    m_pTabs->setAutoHide(true);
    m_pTabs->hide();
    connect(m_pTabs, &QTabBar::currentChanged, this, &CPaneArea::OnTabChanged);
}

void CPaneArea::AddPane(QWidget* pPane, const QString& title)
{
    if (!pPane || IndexOf(pPane) >= 0)
        return;
    // A pane that hands the keyboard to a part of it takes it as that part does (the
    // pane's own policy, which Qt passes on to the part, would be no focus at all).
    const QWidget* pTaker = pPane->focusProxy() ? pPane->focusProxy() : pPane;
    m_policies.push_back(pTaker->focusPolicy());
    if (!m_bFocusable)
        pPane->setFocusPolicy(Qt::NoFocus);
    m_pStack->addWidget(pPane);
    // The tab bar signals the first tab as current; the stack already shows it.
    const QSignalBlocker block(m_pTabs);
    m_pTabs->addTab(title);
    m_pTabs->setCurrentIndex(m_pStack->currentIndex());
}

int CPaneArea::PaneCount() const
{
    return m_pStack->count();
}

QWidget* CPaneArea::Pane(int nIndex) const
{
    return m_pStack->widget(nIndex);
}

int CPaneArea::IndexOf(const QWidget* pPane) const
{
    return pPane ? m_pStack->indexOf(const_cast<QWidget*>(pPane)) : -1;
}

QWidget* CPaneArea::CurrentPane() const
{
    return m_pStack->currentWidget();
}

void CPaneArea::SetCurrentPane(QWidget* pPane)
{
    const int nIndex = IndexOf(pPane);
    if (nIndex >= 0)
        m_pTabs->setCurrentIndex(nIndex); // OnTabChanged does the rest
}

QWidget* CPaneArea::PaneAfter(int nStep) const
{
    const int n = PaneCount();
    if (n == 0)
        return nullptr;
    return Pane(((m_pStack->currentIndex() + nStep) % n + n) % n);
}

void CPaneArea::OnTabChanged(int nIndex)
{
    if (nIndex < 0 || nIndex == m_pStack->currentIndex())
        return;
    QWidget* pOld = m_pStack->currentWidget();
    const QWidget* pFocus = QApplication::focusWidget();
    const bool bHadFocus = pOld && pFocus && (pOld == pFocus || pOld->isAncestorOf(pFocus));
    m_pStack->setCurrentIndex(nIndex);
    QWidget* pNew = m_pStack->currentWidget();
    if (bHadFocus && pNew->focusPolicy() != Qt::NoFocus)
        pNew->setFocus(Qt::OtherFocusReason);
    emit CurrentPaneChanged(pNew);
}

QSize CPaneArea::sizeHint() const
{
    QSize size(0, 0);
    for (int i = 0; i < PaneCount(); ++i)
        size = size.expandedTo(Pane(i)->sizeHint());
    if (!m_pTabs->isHidden())
        size.rheight() += m_pTabs->sizeHint().height();
    return size;
}

QSize CPaneArea::minimumSizeHint() const
{
    QSize size(0, 0);
    for (int i = 0; i < PaneCount(); ++i)
        size = size.expandedTo(Pane(i)->minimumSizeHint());
    if (!m_pTabs->isHidden())
        size.rheight() += m_pTabs->minimumSizeHint().height();
    return size;
}

void CPaneArea::SetPanesFocusable(bool bFocusable)
{
    m_bFocusable = bFocusable;
    for (int i = 0; i < PaneCount(); ++i)
        Pane(i)->setFocusPolicy(bFocusable ? m_policies[static_cast<size_t>(i)] : Qt::NoFocus);
}
