#include "CUsagesWnd.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

namespace
{
enum Role { kPathRole = Qt::UserRole, kLineRole, kColumnRole };

QString Count(int n, const char* one, const char* many)
{
    return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
}
} // namespace

CUsagesWnd::CUsagesWnd(QWidget* pParent) : QTreeWidget(pParent)
{
    setObjectName(QStringLiteral("usages"));
    setAccessibleName(tr("Usages"));
    setColumnCount(1);
    setHeaderLabel(tr("Usages"));
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemActivated, this, &CUsagesWnd::OnActivated);
}

void CUsagesWnd::SetUsages(const QString& name, const QList<QStringList>& records)
{
    clear();
    QTreeWidgetItem* pFile = nullptr;
    QString currentPath;
    int nFiles = 0;
    int nUsages = 0;
    QFont bold = font();
    bold.setBold(true);
    for (const QStringList& record : records) {
        if (record.size() < 6)
            continue;
        const QString& path = record[0];
        if (!pFile || path != currentPath) {
            pFile = new QTreeWidgetItem(this);
            pFile->setData(0, kPathRole, path);
            pFile->setToolTip(0, path);
            pFile->setFont(0, bold);
            currentPath = path;
            ++nFiles;
        }
        auto* pUsage = new QTreeWidgetItem(pFile);
        const long nLine = record[1].toLong();
        pUsage->setText(0, QStringLiteral("%1: %2").arg(nLine).arg(record[5].trimmed()));
        pUsage->setData(0, kPathRole, path);
        pUsage->setData(0, kLineRole, qlonglong(nLine - 1));
        pUsage->setData(0, kColumnRole, record[2].toInt() - 1);
        ++nUsages;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = topLevelItem(i);
        const QFileInfo info(pItem->data(0, kPathRole).toString());
        pItem->setText(0, QStringLiteral("%1  (%2)  %3")
                              .arg(info.fileName(), QDir::toNativeSeparators(info.path()),
                                   Count(pItem->childCount(), "1 usage", "%1 usages")));
    }
    expandAll();
    setHeaderLabel(nUsages == 0 ? QStringLiteral("No usages of %1").arg(name)
                                : QStringLiteral("Usages of %1: %2 in %3")
                                      .arg(name, QString::number(nUsages),
                                           Count(nFiles, "1 file", "%1 files")));
    if (topLevelItemCount() > 0 && topLevelItem(0)->childCount() > 0)
        setCurrentItem(topLevelItem(0)->child(0));
}

QString CUsagesWnd::Summary() const
{
    return headerItem()->text(0);
}

NavigationPlace CUsagesWnd::PlaceOf(const QTreeWidgetItem* pItem)
{
    if (pItem && !pItem->parent() && pItem->childCount() > 0)
        pItem = pItem->child(0);
    if (!pItem)
        return {};
    return {pItem->data(0, kPathRole).toString(), pItem->data(0, kLineRole).toLongLong(),
            pItem->data(0, kColumnRole).toInt()};
}

void CUsagesWnd::OnActivated(QTreeWidgetItem* pItem)
{
    const NavigationPlace place = PlaceOf(pItem);
    if (!place.path.isEmpty())
        emit PlaceChosen(place);
}
