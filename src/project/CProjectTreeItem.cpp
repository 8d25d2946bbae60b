#include "CProjectTreeItem.h"

#include "framework/FileSystemName.h"

namespace
{
constexpr int kPositionRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kRankRole = Qt::UserRole + 2;
} // namespace

CProjectTreeItem::CProjectTreeItem(const QString& name)
    : QTreeWidgetItem(QStringList(DisplayFileName(name)))
{
    // A name with bytes that are not UTF-8 shows them as U+FFFD and keeps them here.
    if (text(0) != name)
        setData(0, kNameRole, name);
}

QString CProjectTreeItem::Name() const
{
    const QVariant name = data(0, kNameRole);
    return name.isValid() ? name.toString() : text(0);
}

void CProjectTreeItem::SetFolderLabel(const QString& folder)
{
    const QString name = Name();
    QString text = DisplayFileName(name);
    if (!folder.isEmpty())
        text += QStringLiteral(" (%1)").arg(DisplayFileName(folder));
    if (text == this->text(0))
        return;
    // Once the label reads "StdIn.java (week1)", the text no longer gives the name: Name() then
    // finds "StdIn.java" through this role alone.
    setData(0, kNameRole, name);
    setText(0, text);
}

QString CProjectTreeItem::NameOf(const QTreeWidgetItem* pItem)
{
    const auto* pOwn = dynamic_cast<const CProjectTreeItem*>(pItem);
    return pOwn ? pOwn->Name() : pItem->text(0);
}

void CProjectTreeItem::SetSortRank(int nRank)
{
    setData(0, kRankRole, nRank);
}

int CProjectTreeItem::SortRank() const
{
    return data(0, kRankRole).toInt();
}

bool CProjectTreeItem::operator<(const QTreeWidgetItem& other) const
{
    if (const auto* pOther = dynamic_cast<const CProjectTreeItem*>(&other);
        pOther && pOther->SortRank() != SortRank())
        return SortRank() < pOther->SortRank();
    // Entries of one name stay together, told apart by their folders.
    const int nByName = Name().compare(NameOf(&other), Qt::CaseInsensitive);
    if (nByName != 0)
        return nByName < 0;
    return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
}

void CProjectTreeItem::SetPosition(POSITION pos)
{
    setData(0, kPositionRole, QVariant::fromValue(pos));
}

BOOL CProjectTreeItem::GetPosition(POSITION& pos) const
{
    const QVariant value = data(0, kPositionRole);
    // An item that was never given a position has an invalid value here; pos is then left
    // untouched.
    if (!value.canConvert<POSITION>())
        return FALSE;
    pos = value.value<POSITION>();
    return pos ? TRUE : FALSE;
}
