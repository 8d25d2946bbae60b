#pragma once

// An item of the project tree: sorted by its name without regard to case, and holding,
// for a file item, the position of its entry in the project's file list. Its text is
// the name, with the folder that tells it apart beside it where another entry has the
// same name.

#include "framework/CStringList.h"
#include "framework/Types.h"

#include <QMetaType>
#include <QTreeWidgetItem>

Q_DECLARE_METATYPE(POSITION)

class CProjectTreeItem : public QTreeWidgetItem
{
public:
    explicit CProjectTreeItem(const QString& name);

    // The name as the project holds it; text(0) is what is shown of it.
    QString Name() const;
    static QString NameOf(const QTreeWidgetItem* pItem);
    // Shows the folder beside the name ("StdIn.java (week1)"), or the name alone for an
    // empty folder.
    void SetFolderLabel(const QString& folder);

    bool operator<(const QTreeWidgetItem& other) const override;

    // Items of a lower rank go first (packages before folders); 0 unless set.
    void SetSortRank(int nRank);
    int SortRank() const;

    void SetPosition(POSITION pos);
    // FALSE for an item that holds no position (the root).
    BOOL GetPosition(POSITION& pos) const;
};
