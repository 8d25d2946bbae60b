#pragma once

// The Variables pane: the variables of the frame chosen in the Call Stack, a row each
// (name, value, type). Objects and arrays open one level at a time, asked of the
// debugger as they are opened, so an object that refers to itself opens as far as the
// user goes and no further. Strings and boxed values show their values; "Show
// toString()" on an object's row shows what its toString() returns.

#include <QTreeWidget>

#include "DebugTypes.h"

class CDebugSession;

class CVariablesWnd : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CVariablesWnd(QWidget* parent = nullptr);

    void SetSession(CDebugSession* pSession) { m_pSession = pSession; }
    // Shows the variables of frame nFrame of the stopped program.
    void ShowFrame(int nFrame);
    void Clear();
    // Asks for the toString() of the object on item's row; the row's value shows it.
    void ShowToString(QTreeWidgetItem* pItem);
    // The row of a variable at the top level, by name, or null.
    QTreeWidgetItem* TopLevel(const QString& name) const;

    enum Column { kName = 0, kValue = 1, kType = 2 };
    static constexpr int kIdRole = Qt::UserRole;

signals:
    // The rows of a frame, or an object's, are there.
    void Filled();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Fill(QTreeWidgetItem* pParent, const std::vector<DebugVariable>& vars);
    void OnExpanded(QTreeWidgetItem* pItem);

    CDebugSession* m_pSession = nullptr;
    // Answers that come for a frame shown before are dropped.
    int m_nGeneration = 0;
};
