#include "CVariablesWnd.h"

#include "CDebugSession.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>

namespace
{
// The child a row that can open holds until it is opened.
constexpr int kPlaceholderRole = Qt::UserRole + 1;
} // namespace

CVariablesWnd::CVariablesWnd(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("Variables"));
    setAccessibleName(QStringLiteral("Variables"));
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemExpanded, this, &CVariablesWnd::OnExpanded);
}

void CVariablesWnd::Clear()
{
    ++m_nGeneration;
    clear();
}

void CVariablesWnd::ShowFrame(int nFrame)
{
    Clear();
    if (!m_pSession)
        return;
    const int nGeneration = m_nGeneration;
    QPointer<CVariablesWnd> pThis(this);
    m_pSession->RequestVariables(
        nFrame, [pThis, nGeneration](const std::vector<DebugVariable>& vars, const QString& error) {
            if (!pThis || pThis->m_nGeneration != nGeneration)
                return;
            if (!error.isEmpty()) {
                auto* pItem = new QTreeWidgetItem(pThis);
                pItem->setText(kValue, error);
            }
            pThis->Fill(nullptr, vars);
        });
}

QTreeWidgetItem* CVariablesWnd::TopLevel(const QString& name) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(kName) == name)
            return topLevelItem(i);
    }
    return nullptr;
}

void CVariablesWnd::Fill(QTreeWidgetItem* pParent, const std::vector<DebugVariable>& vars)
{
    for (const DebugVariable& var : vars) {
        auto* pItem = pParent ? new QTreeWidgetItem(pParent) : new QTreeWidgetItem(this);
        pItem->setText(kName, var.name);
        pItem->setText(kValue, var.value);
        pItem->setText(kType, var.type);
        pItem->setToolTip(kValue, var.value);
        pItem->setData(kName, kIdRole, var.nId);
        if (var.bExpandable) {
            auto* pPlaceholder = new QTreeWidgetItem(pItem);
            pPlaceholder->setData(kName, kPlaceholderRole, true);
        }
    }
    emit Filled();
}

void CVariablesWnd::OnExpanded(QTreeWidgetItem* pItem)
{
    if (pItem->childCount() != 1 || !pItem->child(0)->data(kName, kPlaceholderRole).toBool() ||
        !m_pSession)
        return;
    const qint64 nId = pItem->data(kName, kIdRole).toLongLong();
    const int nGeneration = m_nGeneration;
    QPointer<CVariablesWnd> pThis(this);
    // The row is found again by its place: items go when the pane is emptied.
    m_pSession->RequestChildren(
        nId,
        [pThis, nGeneration, pItem](const std::vector<DebugVariable>& vars, const QString& error) {
            if (!pThis || pThis->m_nGeneration != nGeneration)
                return;
            delete pItem->takeChild(0);
            if (!error.isEmpty()) {
                auto* pError = new QTreeWidgetItem(pItem);
                pError->setText(kValue, error);
            }
            pThis->Fill(pItem, vars);
        });
}

void CVariablesWnd::ShowToString(QTreeWidgetItem* pItem)
{
    const qint64 nId = pItem ? pItem->data(kName, kIdRole).toLongLong() : 0;
    if (!nId || !m_pSession)
        return;
    const int nGeneration = m_nGeneration;
    QPointer<CVariablesWnd> pThis(this);
    m_pSession->RequestToString(
        nId, [pThis, nGeneration, pItem](const QString& text, const QString& error) {
            if (!pThis || pThis->m_nGeneration != nGeneration)
                return;
            const QString shown = error.isEmpty() ? QStringLiteral("toString(): ") + text
                                                  : QStringLiteral("toString() failed: ") + error;
            pItem->setText(kValue, shown);
            pItem->setToolTip(kValue, shown);
            emit pThis->Filled();
        });
}

void CVariablesWnd::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* pItem = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!pItem || !pItem->data(kName, kIdRole).toLongLong())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Show &toString()"), this,
                   [this, pItem] { ShowToString(pItem); });
    menu.exec(event->globalPos());
}
