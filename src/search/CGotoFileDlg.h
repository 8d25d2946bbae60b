#pragma once

// Go to File: a box that narrows the project's sources to those whose name has the
// typed characters in their order (FuzzyName), best first; Enter or a double click
// opens the chosen one. Up and Down move in the list while typing.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

class CGotoFileDlg : public QDialog
{
    Q_OBJECT
public:
    CGotoFileDlg(QWidget* pParent, const QStringList& paths, const QString& strRoot);

    QLineEdit* NameEdit() const { return m_pName; }
    QListWidget* List() const { return m_pList; }
    // The paths listed now, in their order.
    QStringList Listed() const;
    // Opens the chosen one: sends FileChosen and closes.
    void OnOpen();

signals:
    void FileChosen(const QString& path);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void Refilter();

    QStringList m_paths;
    QString m_strRoot;
    QLineEdit* m_pName = nullptr;
    QListWidget* m_pList = nullptr;
};
