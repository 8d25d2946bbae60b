#include "CGotoFileDlg.h"

#include "FuzzyName.h"
#include "framework/ListNavigationKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

CGotoFileDlg::CGotoFileDlg(QWidget* pParent, const QStringList& paths, const QString& strRoot)
    : QDialog(pParent), m_paths(paths), m_strRoot(strRoot)
{
    setObjectName(QStringLiteral("gotoFile"));
    setWindowTitle(tr("Go to File"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("gotoFileName"));
    m_pName->setPlaceholderText(tr("Part of a file's name"));
    // No label shows over them: a screen reader reads these names.
    m_pName->setAccessibleName(tr("File name"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("gotoFileList"));
    m_pList->setAccessibleName(tr("Files"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pName);
    pLayout->addWidget(m_pList, 1);
    resize(520, 360);
    m_pName->installEventFilter(this);
    connect(m_pName, &QLineEdit::textChanged, this, &CGotoFileDlg::Refilter);
    connect(m_pName, &QLineEdit::returnPressed, this, &CGotoFileDlg::OnOpen);
    connect(m_pList, &QListWidget::itemActivated, this, &CGotoFileDlg::OnOpen);
    Refilter();
}

QStringList CGotoFileDlg::Listed() const
{
    QStringList listed;
    for (int i = 0; i < m_pList->count(); ++i)
        listed << m_pList->item(i)->data(Qt::UserRole).toString();
    return listed;
}

void CGotoFileDlg::Refilter()
{
    m_pList->clear();
    const QDir root(m_strRoot);
    for (const QString& path : FuzzyNameMatches(m_pName->text(), m_paths)) {
        const QString relative = m_strRoot.isEmpty() ? path : root.relativeFilePath(path);
        const QString folder = QFileInfo(relative).path();
        auto* pItem = new QListWidgetItem(
            folder == QLatin1String(".")
                ? QFileInfo(path).fileName()
                : QStringLiteral("%1  (%2)").arg(QFileInfo(path).fileName(), folder),
            m_pList);
        pItem->setData(Qt::UserRole, path);
        pItem->setToolTip(path);
    }
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
}

void CGotoFileDlg::OnOpen()
{
    const QListWidgetItem* pItem = m_pList->currentItem();
    if (!pItem)
        return;
    const QString path = pItem->data(Qt::UserRole).toString();
    // Sent before the dialog closes: closing deletes it.
    emit FileChosen(path);
    accept();
}

bool CGotoFileDlg::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pName && ForwardListNavigationKey(pEvent, m_pList))
        return true;
    return QDialog::eventFilter(pObject, pEvent);
}
