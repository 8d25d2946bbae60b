#pragma once

// Go to Symbol: a box that narrows the project's types and members to those whose name
// begins with what is typed, or has its humps ("gSV" for getSelectedValue), best first;
// Enter or a double click opens the chosen one's declaration. Up and Down move in the
// list while typing. The symbols come from the code model after the box opens.

#include "CNavigationHistory.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

class CGotoSymbolDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CGotoSymbolDlg(QWidget* pParent);

    // The records of a symbols reply: kind, depth, name, detail, line, column, offset,
    // container, path (lines and columns 1-based).
    void SetSymbols(const QList<QStringList>& records);
    QLineEdit* NameEdit() const { return m_pName; }
    QListWidget* List() const { return m_pList; }
    // The rows listed now, as shown.
    QStringList Listed() const;
    // The most rows listed.
    static constexpr int kMaxListed = 500;
    void OnOpen();

signals:
    void SymbolChosen(const NavigationPlace& place);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void Refilter();

    QList<QStringList> m_symbols;
    bool m_bLoaded = false;
    QLineEdit* m_pName = nullptr;
    QListWidget* m_pList = nullptr;
    QLabel* m_pState = nullptr;
};
