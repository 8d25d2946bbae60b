#include "CSearchResultsWnd.h"

#include "CSearchResultsModel.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{
const CmdEntry<CSearchResultsWnd> kResultsCommands[] = {
    {ID_BUILD_NEXTERROR, &CSearchResultsWnd::OnNextHit, &CSearchResultsWnd::OnUpdateStepHit},
    {ID_BUILD_PREVERROR, &CSearchResultsWnd::OnPrevHit, &CSearchResultsWnd::OnUpdateStepHit},
    {ID_SEARCH_STOP, &CSearchResultsWnd::OnStop, &CSearchResultsWnd::OnUpdateStop},
    {ID_SEARCH_APPLY, &CSearchResultsWnd::OnApply, &CSearchResultsWnd::OnUpdateApply},
    {ID_EDIT_COPY, &CSearchResultsWnd::OnEditCopy, &CSearchResultsWnd::OnUpdateEditCopy},
};

// A hit's row: "path:line: " dimmed, the line, its match on a marked background; for a
// replace the match struck through and what replaces it after it.
class CHitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (!index.data(CSearchResultsModel::IsHitRole).toBool()) {
            QStyledItemDelegate::paint(pPainter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QStyle* pStyle = opt.widget ? opt.widget->style() : QApplication::style();
        pStyle->drawControl(QStyle::CE_ItemViewItem, &opt, pPainter, opt.widget);
        QRect rect = pStyle->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);

        const QString prefix = index.data(CSearchResultsModel::PrefixRole).toString();
        const QString line = index.data(CSearchResultsModel::LineRole).toString();
        const int nStart = index.data(CSearchResultsModel::MatchStartRole).toInt();
        const int nLength = index.data(CSearchResultsModel::MatchLengthRole).toInt();
        const QVariant replacement = index.data(CSearchResultsModel::ReplacementRole);
        const bool bSelected = opt.state & QStyle::State_Selected;
        const QPalette& palette = opt.palette;
        const QColor text = palette.color(bSelected ? QPalette::HighlightedText : QPalette::Text);
        QColor dim = text;
        dim.setAlphaF(0.6);

        pPainter->save();
        pPainter->setClipRect(rect);
        const QFontMetrics metrics(opt.font);
        int x = rect.left();
        const int y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        const auto draw = [&](const QString& piece, const QColor& colour, const QColor& back,
                              bool bStrike) {
            if (piece.isEmpty())
                return;
            const int nWidth = metrics.horizontalAdvance(piece);
            if (back.isValid())
                pPainter->fillRect(QRect(x, rect.top() + 1, nWidth, rect.height() - 2), back);
            QFont font = opt.font;
            font.setStrikeOut(bStrike);
            pPainter->setFont(font);
            pPainter->setPen(colour);
            pPainter->drawText(x, y, piece);
            x += nWidth;
        };
        const QColor mark(255, 214, 102);
        const QColor black(Qt::black);
        draw(prefix, dim, QColor(), false);
        draw(line.left(nStart), text, QColor(), false);
        if (replacement.isValid()) {
            draw(line.mid(nStart, nLength), black, QColor(240, 160, 160), true);
            draw(replacement.toString(), black, QColor(160, 220, 160), false);
        } else {
            draw(line.mid(nStart, nLength), black, mark, false);
        }
        draw(line.mid(nStart + nLength), text, QColor(), false);
        pPainter->restore();
    }
};
} // namespace

CSearchResultsWnd::CSearchResultsWnd(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("searchResults"));
    m_pModel = new CSearchResultsModel(this);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("searchStatus"));
    m_pStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pStop = new QPushButton(tr("&Stop"), this);
    m_pStop->setObjectName(QStringLiteral("searchStop"));
    m_pStop->setVisible(false);
    m_pApply = new QPushButton(tr("&Replace"), this);
    m_pApply->setObjectName(QStringLiteral("searchApply"));
    m_pApply->setVisible(false);
    m_pTree = new QTreeView(this);
    m_pTree->setObjectName(QStringLiteral("searchHits"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setUniformRowHeights(true);
    m_pTree->setModel(m_pModel);
    m_pTree->setItemDelegate(new CHitDelegate(m_pTree));
    m_pTree->setAccessibleName(tr("Search Results"));

    auto* pTop = new QHBoxLayout;
    pTop->setContentsMargins(4, 2, 4, 2);
    pTop->addWidget(m_pStatus, 1);
    pTop->addWidget(m_pApply);
    pTop->addWidget(m_pStop);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pTree, 1);
    setFocusProxy(m_pTree);

    connect(m_pTree, &QTreeView::activated, this, [this](const QModelIndex& index) {
        // A double click on a file's row folds it; Enter on it goes to its first hit.
        if (index.data(CSearchResultsModel::IsHitRole).toBool() ||
            !(QApplication::mouseButtons() & Qt::LeftButton))
            OpenHitAt(index);
    });
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, &CSearchResultsWnd::OnRowsInserted);
    connect(m_pStop, &QPushButton::clicked, this, &CSearchResultsWnd::OnStop);
    connect(m_pApply, &QPushButton::clicked, this, &CSearchResultsWnd::OnApply);
}

CSearchResultsWnd::~CSearchResultsWnd() = default;

BOOL CSearchResultsWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CSearchResultsWnd>(this, kResultsCommands, nID, pCmdUI);
}

void CSearchResultsWnd::OnRowsInserted(const QModelIndex& parent, int nFirst, int nLast)
{
    // Files come in unfolded; the first hit is the current row, so Enter opens it, until
    // the user picks another (files done later may come before it).
    if (parent.isValid())
        return;
    for (int nRow = nFirst; nRow <= nLast; ++nRow)
        m_pTree->expand(m_pModel->FileIndex(nRow));
    if (m_bFirstIsCurrent) {
        m_bSettingCurrent = true;
        m_pTree->setCurrentIndex(m_pModel->StepHit(QModelIndex(), 1));
        m_bSettingCurrent = false;
    }
}

void CSearchResultsWnd::SetStatus(const QString& text)
{
    m_pStatus->setText(text);
    m_pTree->setAccessibleDescription(text);
}

void CSearchResultsWnd::SetRunning(bool bRunning)
{
    m_bRunning = bRunning;
    m_pStop->setVisible(bRunning);
}

void CSearchResultsWnd::SetApplyOffered(bool bOffered)
{
    m_pApply->setVisible(bOffered);
}

bool CSearchResultsWnd::OpenHitAt(const QModelIndex& index)
{
    int nFile = -1;
    int nHit = -1;
    QModelIndex hitIndex = index;
    if (!m_pModel->HitOf(hitIndex, nFile, nHit)) {
        hitIndex = m_pModel->StepHit(index, 1);
        if (!m_pModel->HitOf(hitIndex, nFile, nHit))
            return false;
    }
    const CFileHits& file = m_pModel->FileAt(nFile);
    const CSearchHit& hit = file.hits[size_t(nHit)];
    emit OpenPlace(file.strPath, hit.nLine, hit.nColumn, hit.nLength);
    return true;
}

void CSearchResultsWnd::StepHit(int nStep)
{
    const QModelIndex next = m_pModel->StepHit(m_pTree->currentIndex(), nStep);
    if (!next.isValid()) {
        QApplication::beep();
        return;
    }
    m_pTree->setCurrentIndex(next);
    m_pTree->scrollTo(next);
    OpenHitAt(next);
}

void CSearchResultsWnd::OnNextHit()
{
    StepHit(1);
}

void CSearchResultsWnd::OnPrevHit()
{
    StepHit(-1);
}

void CSearchResultsWnd::OnUpdateStepHit(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pModel->FileCount() > 0);
}

void CSearchResultsWnd::OnStop()
{
    emit StopRequested();
}

void CSearchResultsWnd::OnUpdateStop(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bRunning);
}

void CSearchResultsWnd::OnApply()
{
    emit ApplyRequested();
}

void CSearchResultsWnd::OnUpdateApply(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pApply->isVisible() && !m_bRunning);
}

void CSearchResultsWnd::OnEditCopy()
{
    QStringList lines;
    for (const QModelIndex& index : m_pTree->selectionModel()->selectedRows())
        lines << index.data().toString();
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void CSearchResultsWnd::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pTree->selectionModel()->hasSelection());
}
