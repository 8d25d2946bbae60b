#include "CProjectTreeItem.h"

namespace
{
constexpr int kPositionRole = Qt::UserRole;
} // namespace

CProjectTreeItem::CProjectTreeItem(const QString& text) : QTreeWidgetItem(QStringList(text)) {}

bool CProjectTreeItem::operator<(const QTreeWidgetItem& other) const
{
    return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
}

void CProjectTreeItem::SetPosition(POSITION pos)
{
    setData(0, kPositionRole, QVariant::fromValue(pos));
}

BOOL CProjectTreeItem::GetPosition(POSITION& pos) const
{
    const QVariant value = data(0, kPositionRole);
    if (!value.canConvert<POSITION>())
        return FALSE;
    pos = value.value<POSITION>();
    return pos ? TRUE : FALSE;
}
