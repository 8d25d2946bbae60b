#include "CTestsWnd.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int kIdRole = Qt::UserRole;

QColor StatusColour(TestResult::Status status)
{
    switch (status) {
    case TestResult::Status::Passed:
        return QColor(0x20, 0x80, 0x20);
    case TestResult::Status::Failed:
        return QColor(0xc0, 0x10, 0x10);
    case TestResult::Status::Aborted:
    case TestResult::Status::Skipped:
        return QColor(0x90, 0x70, 0x00);
    case TestResult::Status::Running:
        break;
    }
    return QColor();
}
} // namespace

QString CTestsWnd::StatusText(TestResult::Status status)
{
    switch (status) {
    case TestResult::Status::Running:
        return QStringLiteral("running");
    case TestResult::Status::Passed:
        return QStringLiteral("passed");
    case TestResult::Status::Failed:
        return QStringLiteral("failed");
    case TestResult::Status::Aborted:
        return QStringLiteral("aborted");
    case TestResult::Status::Skipped:
        return QStringLiteral("skipped");
    }
    return QString();
}

CTestsWnd::CTestsWnd(QWidget* parent)
    : QWidget(parent), m_pSummary(new QLabel(this)), m_pTree(new QTreeWidget(this)),
      m_pDetails(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("Tests"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pSummary);
    auto* pSplit = new QSplitter(Qt::Horizontal, this);
    pSplit->addWidget(m_pTree);
    pSplit->addWidget(m_pDetails);
    pLayout->addWidget(pSplit, 1);
    m_pSummary->setAccessibleName(QStringLiteral("Test results"));
    m_pTree->setAccessibleName(QStringLiteral("Tests"));
    m_pTree->setHeaderLabels(
        {QStringLiteral("Test"), QStringLiteral("Result"), QStringLiteral("Time")});
    m_pTree->header()->setStretchLastSection(false);
    m_pTree->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
    m_pDetails->setAccessibleName(QStringLiteral("Test failure"));
    m_pDetails->setReadOnly(true);
    m_pDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pItem) { ShowDetails(pItem); });
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* pItem) {
        const TestResult* pResult =
            m_pRun ? m_pRun->Find(pItem->data(kName, kIdRole).toString()) : nullptr;
        if (!pResult)
            return;
        if (!pResult->source.isEmpty())
            emit GoTo(pResult->source, pResult->nLine);
        else if (!pResult->className.isEmpty())
            emit GoTo(QString(pResult->className).section(u'$', 0, 0).replace(u'.', u'/') +
                          QStringLiteral(".java"),
                      0);
    });
    UpdateSummary();
}

void CTestsWnd::Follow(CTestRun* pRun)
{
    if (m_pRun)
        m_pRun->disconnect(this);
    m_pRun = pRun;
    m_items.clear();
    m_pTree->clear();
    m_pDetails->clear();
    connect(pRun, &CTestRun::Started, this, &CTestsWnd::OnStarted);
    connect(pRun, &CTestRun::Finished, this, &CTestsWnd::OnFinished);
    connect(pRun, &CTestRun::Done, this, [this] {
        UpdateSummary();
        if (m_pRun && m_pRun->Results().empty() && !m_pRun->Printed().isEmpty())
            m_pDetails->setPlainText(QString::fromUtf8(m_pRun->Printed()));
    });
    UpdateSummary();
}

void CTestsWnd::OnStarted(const TestResult& result)
{
    QTreeWidgetItem* pItem = nullptr;
    if (const auto it = m_items.find(result.id); it != m_items.end()) {
        pItem = it->second;
    } else {
        const auto parent = m_items.find(result.parent);
        pItem = parent != m_items.end() ? new QTreeWidgetItem(parent->second)
                                        : new QTreeWidgetItem(m_pTree);
        m_items[result.id] = pItem;
        if (pItem->parent())
            pItem->parent()->setExpanded(true);
    }
    pItem->setText(kName, result.name);
    pItem->setToolTip(kName, result.method.isEmpty() ? result.className
                                                     : result.className + u'.' + result.method);
    pItem->setData(kName, kIdRole, result.id);
    pItem->setText(kResult, StatusText(result.status));
    UpdateSummary();
}

void CTestsWnd::OnFinished(const TestResult& result)
{
    const auto it = m_items.find(result.id);
    if (it == m_items.end())
        return;
    QTreeWidgetItem* pItem = it->second;
    pItem->setText(kResult, StatusText(result.status));
    pItem->setForeground(kResult, StatusColour(result.status));
    if (result.status != TestResult::Status::Skipped)
        pItem->setText(kTime, QStringLiteral("%1 ms").arg(result.nMillis));
    if (result.status == TestResult::Status::Failed && !m_pTree->currentItem())
        m_pTree->setCurrentItem(pItem);
    if (m_pTree->currentItem() == pItem)
        ShowDetails(pItem);
    UpdateSummary();
}

void CTestsWnd::ShowDetails(QTreeWidgetItem* pItem)
{
    const TestResult* pResult =
        pItem && m_pRun ? m_pRun->Find(pItem->data(kName, kIdRole).toString()) : nullptr;
    if (!pResult) {
        m_pDetails->clear();
        return;
    }
    QString text = (pResult->method.isEmpty() ? pResult->className
                                              : pResult->className + u'.' + pResult->method) +
                   QStringLiteral(": ") + StatusText(pResult->status) + u'\n';
    if (!pResult->message.isEmpty())
        text += pResult->message + u'\n';
    if (!pResult->expected.isEmpty() || !pResult->actual.isEmpty())
        text +=
            QStringLiteral("Expected: %1\nActual:   %2\n").arg(pResult->expected, pResult->actual);
    if (!pResult->stack.isEmpty())
        text += u'\n' + pResult->stack;
    m_pDetails->setPlainText(text);
}

QString CTestsWnd::Summary() const
{
    return m_pSummary->text();
}

void CTestsWnd::UpdateSummary()
{
    if (!m_pRun) {
        m_pSummary->setText(QStringLiteral("No tests run yet: Build > Run Tests."));
        return;
    }
    using S = TestResult::Status;
    QString text = QStringLiteral("%1 passed, %2 failed, %3 skipped")
                       .arg(m_pRun->Count(S::Passed))
                       .arg(m_pRun->Count(S::Failed))
                       .arg(m_pRun->Count(S::Skipped) + m_pRun->Count(S::Aborted));
    int nClassFailures = 0;
    for (const TestResult& result : m_pRun->Results())
        nClassFailures += !result.bTest && result.status == S::Failed ? 1 : 0;
    if (nClassFailures > 0)
        text += QStringLiteral(", %1 classes failed").arg(nClassFailures);
    if (m_pRun->IsRunning())
        text += QStringLiteral(" (running)");
    m_pSummary->setText(text);
}

QTreeWidgetItem* CTestsWnd::Item(const QString& className, const QString& method) const
{
    if (!m_pRun)
        return nullptr;
    for (const auto& [id, pItem] : m_items) {
        const TestResult* pResult = m_pRun->Find(id);
        if (pResult && pResult->className == className && pResult->method == method &&
            (method.isEmpty() ? !pResult->bTest : pResult->bTest))
            return pItem;
    }
    return nullptr;
}

QStringList CTestsWnd::Selectors(QTreeWidgetItem* pItem) const
{
    const TestResult* pResult =
        pItem && m_pRun ? m_pRun->Find(pItem->data(kName, kIdRole).toString()) : nullptr;
    if (!pResult || pResult->className.isEmpty())
        return {};
    if (pResult->method.isEmpty())
        return {QStringLiteral("--class"), pResult->className};
    return {QStringLiteral("--method"),
            pResult->className + u'#' + pResult->method + u'(' + pResult->parameters + u')'};
}

void CTestsWnd::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* pItem =
        m_pTree->itemAt(m_pTree->viewport()->mapFromGlobal(event->globalPos()));
    const QStringList selectors = Selectors(pItem);
    if (selectors.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Run &Again"), this,
                   [this, selectors] { emit RunAgain(selectors); });
    menu.exec(event->globalPos());
}
