#include "CTopicsFoundDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CTopicsFoundDlg::CTopicsFoundDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Topics Found"));
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("Click a topic, then click Display."), this));
    m_pList = new QListWidget(this);
    m_pList->setAccessibleName(QStringLiteral("Topics"));
    pLayout->addWidget(m_pList);
    auto* pButtons = new QDialogButtonBox(this);
    m_pDisplay = pButtons->addButton(QStringLiteral("&Display"), QDialogButtonBox::AcceptRole);
    pButtons->addButton(QDialogButtonBox::Cancel);
    pLayout->addWidget(pButtons);
    m_pDisplay->setDefault(true);

    connect(pButtons, &QDialogButtonBox::accepted, this, &CTopicsFoundDlg::OnDisplay);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemActivated, this, &CTopicsFoundDlg::OnDisplay);
    resize(360, 260);
}

void CTopicsFoundDlg::SetTopics(const QList<int>& topics, const QStringList& titles)
{
    m_topics = topics;
    m_pList->clear();
    m_pList->addItems(titles);
    // Row -1 means no selection, so with an empty list OnDisplay returns without a signal.
    m_pList->setCurrentRow(m_pList->count() > 0 ? 0 : -1);
    m_pDisplay->setEnabled(m_pList->count() > 0);
}

QStringList CTopicsFoundDlg::Titles() const
{
    QStringList titles;
    for (int row = 0; row < m_pList->count(); ++row)
        titles.append(m_pList->item(row)->text());
    return titles;
}

void CTopicsFoundDlg::Choose(int row)
{
    if (row < 0 || row >= m_topics.size())
        return;
    m_pList->setCurrentRow(row);
    OnDisplay();
}

void CTopicsFoundDlg::OnDisplay()
{
    const int row = m_pList->currentRow();
    if (row < 0 || row >= m_topics.size())
        return;
    // Closes first, so the dialog is already hidden when the receivers of TopicChosen run.
    accept();
    emit TopicChosen(m_topics[row]);
}
