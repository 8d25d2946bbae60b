#pragma once

// "Topics Found": the help viewer's chooser when a keyword leads to several topics. It is
// not modal: it stays beside the viewer until a topic is displayed or it is cancelled, and
// Choose() answers it as the Display button does.

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;
class QPushButton;

class CTopicsFoundDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CTopicsFoundDlg(QWidget* pParent = nullptr);

    // Lists the topics (by number, with their titles) and selects the first.
    void SetTopics(const QList<int>& topics, const QStringList& titles);
    QList<int> Topics() const { return m_topics; }
    QStringList Titles() const;

    // Displays the topic of that row and closes, as a double click or Display does.
    void Choose(int row);

    QListWidget* TopicList() const { return m_pList; }
    QPushButton* DisplayButton() const { return m_pDisplay; }

signals:
    void TopicChosen(int topic);

private:
    void OnDisplay();

    QList<int> m_topics;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pDisplay = nullptr;
};
