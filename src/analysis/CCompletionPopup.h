#pragma once

// The list of a completion: a frame over the editor's window, below the word being
// completed (above it where the window ends first), that never takes the keyboard: the
// editor keeps it and the completion hands the list its keys. Beside the list, the first
// sentence of the chosen entry's documentation when there is one.

#include <QFrame>
#include <QStringList>

class QLabel;
class QListWidget;

class CCompletionPopup : public QFrame
{
    Q_OBJECT
public:
    explicit CCompletionPopup(QWidget* pParent);

    // The entries, the first chosen.
    void SetEntries(const QStringList& labels);
    QStringList Entries() const;
    int CurrentRow() const;
    void SetCurrentRow(int nRow);
    // Up and Down (by one), Page Up and Page Down (by a page); kept within the list.
    void MoveBy(int nRows);
    int PageRows() const;
    // The documentation beside the list; empty hides it.
    void SetDocumentation(const QString& sentence);
    QString Documentation() const;
    // Shows the list with its top left at the editor's point below (the word's line
    // bottom) or, where the window has no room below, its bottom left at above.
    void ShowNear(QWidget* pEditor, const QPoint& below, const QPoint& above);

    QListWidget* List() const { return m_pList; }

signals:
    void CurrentChanged(int nRow);
    void Activated(int nRow);

private:
    QListWidget* m_pList = nullptr;
    QLabel* m_pDocumentation = nullptr;
};
