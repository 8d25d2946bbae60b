#pragma once

// The Outline, a tab beside the project tree: the active editor's types, fields and
// methods with their signatures, as javac parses them (nested types under their
// owners), made again after each pause in typing. The entry the caret is in is the
// current one; Enter or a click opens its place.

#include "CNavigationHistory.h"

#include <QPointer>
#include <QTreeWidget>

class CDravoltView;
class CLiveAnalysis;

class COutlineView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit COutlineView(CLiveAnalysis& analysis, QWidget* pParent = nullptr);
    ~COutlineView() override;

    // The editor whose outline is shown (null: none).
    void SetEditor(CDravoltView* pView);
    CDravoltView* Editor() const;
    // Asks for the editor's outline again.
    void Refresh();
    // Shows the records of an outline reply (kind, depth, name, detail, line, column,
    // offset; lines and columns 1-based).
    void Fill(const QList<QStringList>& records);
    // The entries as shown, one a line: depth-indented text.
    QStringList Entries() const;
    // Makes the entry the caret is in the current one.
    void FollowCaret();

signals:
    void PlaceChosen(const NavigationPlace& place);
    // An outline reply has been shown (tests wait for it).
    void Filled();

private:
    void OnChosen(QTreeWidgetItem* pItem);

    // The window's analysis, which goes before the window's widgets do.
    QPointer<CLiveAnalysis> m_pAnalysis;
    QPointer<CDravoltView> m_pEditor;
    QList<QMetaObject::Connection> m_editorConnections;
    quint64 m_nRequest = 0;
};
