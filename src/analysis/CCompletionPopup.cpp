#include "CCompletionPopup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

namespace
{
constexpr int kVisibleRows = 12;
constexpr int kMinListWidth = 240;
constexpr int kMaxListWidth = 560;
constexpr int kDocumentationWidth = 320;
} // namespace

CCompletionPopup::CCompletionPopup(QWidget* pParent) : QFrame(pParent)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Completion"));
    m_pList = new QListWidget(this);
    m_pList->setFocusPolicy(Qt::NoFocus);
    m_pList->setAccessibleName(QStringLiteral("Completion list"));
    m_pList->setUniformItemSizes(true);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pDocumentation = new QLabel(this);
    m_pDocumentation->setWordWrap(true);
    m_pDocumentation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pDocumentation->setTextFormat(Qt::PlainText);
    m_pDocumentation->setFixedWidth(kDocumentationWidth);
    m_pDocumentation->setMargin(4);
    m_pDocumentation->setAccessibleName(QStringLiteral("Documentation"));
    m_pDocumentation->hide();
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(1, 1, 1, 1);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pList);
    pLayout->addWidget(m_pDocumentation);
    connect(m_pList, &QListWidget::currentRowChanged, this, &CCompletionPopup::CurrentChanged);
    connect(m_pList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* pItem) { emit Activated(m_pList->row(pItem)); });
    hide();
}

void CCompletionPopup::SetEntries(const QStringList& labels)
{
    const QSignalBlocker block(m_pList);
    m_pList->clear();
    m_pList->addItems(labels);
    m_pList->setCurrentRow(labels.isEmpty() ? -1 : 0);
    emit CurrentChanged(m_pList->currentRow());
}

QStringList CCompletionPopup::Entries() const
{
    QStringList labels;
    for (int i = 0; i < m_pList->count(); ++i)
        labels << m_pList->item(i)->text();
    return labels;
}

int CCompletionPopup::CurrentRow() const
{
    return m_pList->currentRow();
}

void CCompletionPopup::SetCurrentRow(int nRow)
{
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(std::clamp(nRow, 0, m_pList->count() - 1));
}

int CCompletionPopup::PageRows() const
{
    const int nRow = m_pList->sizeHintForRow(0);
    return nRow > 0 ? std::max(1, m_pList->viewport()->height() / nRow) : kVisibleRows;
}

void CCompletionPopup::MoveBy(int nRows)
{
    SetCurrentRow(CurrentRow() + nRows);
}

void CCompletionPopup::SetDocumentation(const QString& sentence)
{
    m_pDocumentation->setText(sentence);
    m_pDocumentation->setVisible(!sentence.isEmpty());
    if (isVisible())
        resize(sizeHint().width(), height());
}

QString CCompletionPopup::Documentation() const
{
    return m_pDocumentation->text();
}

void CCompletionPopup::ShowNear(QWidget* pEditor, const QPoint& below, const QPoint& above)
{
    QWidget* pParent = parentWidget();
    const int nRowHeight = std::max(1, m_pList->sizeHintForRow(0));
    const int nRows = std::min(kVisibleRows, std::max(1, m_pList->count()));
    int nWidth = std::max(kMinListWidth, m_pList->sizeHintForColumn(0));
    nWidth = std::min(nWidth + m_pList->verticalScrollBar()->sizeHint().width() + 8, kMaxListWidth);
    m_pList->setFixedWidth(nWidth);
    // The rows, the list's frame, the margins and this frame's own.
    const int nHeight = nRows * nRowHeight + 2 * m_pList->frameWidth() + 2 + 2 * frameWidth();
    setFixedHeight(nHeight);
    adjustSize();
    const QPoint under = pEditor->mapTo(pParent, below);
    const QPoint over = pEditor->mapTo(pParent, above);
    QPoint at = under;
    if (under.y() + nHeight > pParent->height() && over.y() - nHeight >= 0)
        at = QPoint(over.x(), over.y() - nHeight);
    at.setX(std::max(0, std::min(at.x(), pParent->width() - width())));
    move(at);
    show();
    raise();
}
