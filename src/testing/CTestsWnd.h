#pragma once

// The Tests pane: the tree of a test run, a class and then its tests, each passed,
// failed, aborted or skipped with its time; the summary above; below, the chosen one's
// message, expected and actual values and stack. A double click goes to the failing
// line (or to the class); "Run Again" runs one test or one class again.

#include "CTestRun.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CTestsWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CTestsWnd(QWidget* parent = nullptr);

    // Follows run from now on; the tree is emptied.
    void Follow(CTestRun* pRun);
    QTreeWidget* Tree() const { return m_pTree; }
    QPlainTextEdit* Details() const { return m_pDetails; }
    QString Summary() const;
    // The row of a class or a test, by the class's name and the method's (empty for
    // the class).
    QTreeWidgetItem* Item(const QString& className, const QString& method) const;
    // What a row's Run Again runs: --class NAME or --method CLASS#METHOD.
    QStringList Selectors(QTreeWidgetItem* pItem) const;

    enum Column { kName = 0, kResult = 1, kTime = 2 };
    static QString StatusText(TestResult::Status status);

signals:
    // The source named from its root ("com/acme/ATest.java"), the line from 1 (0: none).
    void GoTo(const QString& source, int nLine);
    void RunAgain(const QStringList& selectors);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnStarted(const TestResult& result);
    void OnFinished(const TestResult& result);
    void ShowDetails(QTreeWidgetItem* pItem);
    void UpdateSummary();

    QLabel* m_pSummary;
    QTreeWidget* m_pTree;
    QPlainTextEdit* m_pDetails;
    QPointer<CTestRun> m_pRun;
    std::map<QString, QTreeWidgetItem*> m_items;
};
