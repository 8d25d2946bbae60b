#pragma once

// The Usages pane: every reference of a symbol that Find Usages found, grouped by file
// (the file's name, its folder and how many), each usage as its line number and the
// line's text; Enter or a double click on one opens that place (on a file, its first).

#include "CNavigationHistory.h"

#include <QList>
#include <QStringList>
#include <QTreeWidget>

class CUsagesWnd : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CUsagesWnd(QWidget* pParent = nullptr);

    // Shows the usages of name: the records of a usages reply (path, line, column,
    // offset, length, the line's text; lines and columns 1-based).
    void SetUsages(const QString& name, const QList<QStringList>& records);
    // The summary above the list.
    QString Summary() const;
    // The place of a usage's row, or of a file's first usage.
    static NavigationPlace PlaceOf(const QTreeWidgetItem* pItem);

signals:
    void PlaceChosen(const NavigationPlace& place);

private:
    void OnActivated(QTreeWidgetItem* pItem);
};
