#include "CBreakpointsWnd.h"

#include "CBreakpoints.h"

#include <QKeyEvent>

CBreakpointsWnd::CBreakpointsWnd(CBreakpoints* pBreakpoints, QWidget* parent)
    : QTreeWidget(parent), m_pBreakpoints(pBreakpoints)
{
    setObjectName(QStringLiteral("Breakpoints"));
    setAccessibleName(QStringLiteral("Breakpoints"));
    setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Condition"),
                     QStringLiteral("Hit count"), QStringLiteral("State")});
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    connect(m_pBreakpoints, &CBreakpoints::Changed, this, &CBreakpointsWnd::Refresh);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* pItem, int nColumn) {
                if (nColumn != kLocation)
                    return;
                if (const CBreakpoints::Entry* pEntry =
                        m_pBreakpoints->Find(pItem->data(0, Qt::UserRole).toInt()))
                    emit GoTo(pEntry->path, pEntry->nLine);
            });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* pItem, int nColumn) {
        if (m_bFilling || (nColumn != kCondition && nColumn != kHits))
            return;
        const int nId = pItem->data(0, Qt::UserRole).toInt();
        bool bNumber = false;
        const int nHits = pItem->text(kHits).trimmed().toInt(&bNumber);
        // Refresh comes later: this row is being edited.
        QMetaObject::invokeMethod(
            this,
            [this, nId, pItem, nHits, bNumber] {
                m_pBreakpoints->SetCondition(nId, pItem->text(kCondition).trimmed(),
                                             bNumber && nHits > 0 ? nHits : 0);
            },
            Qt::QueuedConnection);
    });
    Refresh();
}

void CBreakpointsWnd::Refresh()
{
    m_bFilling = true;
    clear();
    for (const CBreakpoints::Entry& entry : m_pBreakpoints->Entries()) {
        auto* pItem = new QTreeWidgetItem(this);
        pItem->setData(0, Qt::UserRole, entry.nId);
        pItem->setText(kLocation,
                       entry.path.section(u'/', -1) + u':' + QString::number(entry.nLine + 1));
        pItem->setToolTip(kLocation, entry.path);
        pItem->setText(kCondition, entry.condition);
        pItem->setText(kHits, entry.nHits > 0 ? QString::number(entry.nHits) : QString());
        pItem->setText(kState, entry.state);
        pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    }
    m_bFilling = false;
}

void CBreakpointsWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && currentItem() && state() != EditingState) {
        m_pBreakpoints->Remove(currentItem()->data(0, Qt::UserRole).toInt());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
