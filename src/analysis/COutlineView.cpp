#include "COutlineView.h"

#include "CLiveAnalysis.h"
#include "editor/CDravoltView.h"

#include "framework/CDocument.h"

#include <QHeaderView>
#include <QPainter>
#include <QTimer>

namespace
{
enum Role { kLineRole = Qt::UserRole, kColumnRole, kKindRole };

// A kind's mark: its letter on a disc of its colour.
QIcon KindIcon(const QString& kind)
{
    static QHash<QString, QIcon> icons;
    if (const auto it = icons.constFind(kind); it != icons.constEnd())
        return *it;
    struct Look {
        const char* kind;
        char letter;
        QColor colour;
    };
    static const Look looks[] = {
        {"class", 'C', QColor(0x2e, 0x7d, 0x32)},
        {"interface", 'I', QColor(0x6a, 0x1b, 0x9a)},
        {"enum", 'E', QColor(0x8d, 0x6e, 0x00)},
        {"record", 'R', QColor(0x00, 0x69, 0x7c)},
        {"annotation", '@', QColor(0x55, 0x55, 0x55)},
        {"method", 'm', QColor(0xc6, 0x28, 0x28)},
        {"constructor", 'c', QColor(0xc6, 0x28, 0x28)},
        {"field", 'f', QColor(0x15, 0x65, 0xc0)},
    };
    QColor colour(0x77, 0x77, 0x77);
    char letter = '?';
    for (const Look& look : looks) {
        if (kind == QLatin1String(look.kind)) {
            colour = look.colour;
            letter = look.letter;
        }
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QString(QLatin1Char(letter)));
    painter.end();
    return icons[kind] = QIcon(pixmap);
}
} // namespace

COutlineView::COutlineView(CLiveAnalysis& analysis, QWidget* pParent)
    : QTreeWidget(pParent), m_pAnalysis(&analysis)
{
    setObjectName(QStringLiteral("outline"));
    setAccessibleName(tr("Outline"));
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemActivated, this, &COutlineView::OnChosen);
    connect(this, &QTreeWidget::itemClicked, this, &COutlineView::OnChosen);
    // Each pause in typing brings the editor's diagnostics, and the outline with them.
    connect(&analysis, &CLiveAnalysis::DiagnosticsShown, this, [this](CDravoltView* pView) {
        if (pView == m_pEditor)
            Refresh();
    });
}

COutlineView::~COutlineView()
{
    if (m_pAnalysis)
        m_pAnalysis->Service().Cancel(m_nRequest);
}

CDravoltView* COutlineView::Editor() const
{
    return m_pEditor;
}

void COutlineView::SetEditor(CDravoltView* pView)
{
    if (pView == m_pEditor && (pView || topLevelItemCount() == 0))
        return;
    for (const QMetaObject::Connection& connection : m_editorConnections)
        disconnect(connection);
    m_editorConnections.clear();
    m_pEditor = pView;
    clear();
    setProperty("veskEntries", QStringList());
    if (pView) {
        // The caret moves in the middle of the editor's paint: followed after it.
        m_editorConnections << connect(pView, &QsciScintilla::cursorPositionChanged, this, [this] {
            QTimer::singleShot(0, this, &COutlineView::FollowCaret);
        });
        // A closing editor may still be the active one when its window goes.
        m_editorConnections << connect(pView, &QObject::destroyed, this, [this] {
            // Only the QObject is left of the editor: nothing of it is read.
            for (const QMetaObject::Connection& connection : m_editorConnections)
                disconnect(connection);
            m_editorConnections.clear();
            m_pEditor = nullptr;
            clear();
            setProperty("veskEntries", QStringList());
        });
    }
    Refresh();
}

void COutlineView::Refresh()
{
    if (!m_pAnalysis)
        return;
    m_pAnalysis->Service().Cancel(m_nRequest);
    m_nRequest = 0;
    const QString path = m_pEditor ? CLiveAnalysis::SourcePath(m_pEditor) : QString();
    if (path.isEmpty() || !m_pAnalysis->IsEnabled()) {
        clear();
        return;
    }
    m_pAnalysis->SendText(m_pEditor);
    m_nRequest = m_pAnalysis->Service().Request(
        "outline", {path}, [this, pGuard = m_pEditor](const AnalysisReply& reply) {
            m_nRequest = 0;
            if (pGuard != m_pEditor || reply.status != AnalysisReply::Status::Ok)
                return;
            Fill(reply.records);
        });
}

void COutlineView::Fill(const QList<QStringList>& records)
{
    // The same entries (a pause in typing inside a method's body) keep the tree as it is:
    // its scroll and what is open.
    QStringList texts;
    for (const QStringList& record : records)
        texts << record.mid(0, 6).join(u'\t');
    if (property("veskEntries").toStringList() == texts) {
        emit Filled();
        return;
    }
    setProperty("veskEntries", texts);
    clear();
    QList<QTreeWidgetItem*> owners;
    for (const QStringList& record : records) {
        if (record.size() < 6)
            continue;
        const int nDepth = std::clamp<int>(record[1].toInt(), 0, int(owners.size()));
        owners.resize(nDepth);
        auto* pItem =
            owners.isEmpty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(owners.last());
        pItem->setText(0, record[2] + record[3]);
        pItem->setIcon(0, KindIcon(record[0]));
        pItem->setToolTip(0, record[0] + u' ' + record[2] + record[3]);
        pItem->setData(0, kLineRole, qlonglong(record[4].toLong() - 1));
        pItem->setData(0, kColumnRole, record[5].toInt() - 1);
        pItem->setData(0, kKindRole, record[0]);
        owners << pItem;
    }
    expandAll();
    FollowCaret();
    emit Filled();
}

QStringList COutlineView::Entries() const
{
    QStringList entries;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* pItem, int nDepth) {
        entries << QString(2 * nDepth, u' ') + pItem->text(0);
        for (int i = 0; i < pItem->childCount(); ++i)
            walk(pItem->child(i), nDepth + 1);
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i), 0);
    return entries;
}

void COutlineView::FollowCaret()
{
    if (!m_pEditor)
        return;
    const long nCaret = m_pEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long nLine = m_pEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, nCaret);
    // The last entry that begins on or above the caret's line, in the text's order.
    QTreeWidgetItem* pFound = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->data(0, kLineRole).toLongLong() <= nLine)
            pFound = *it;
    }
    if (pFound && pFound != currentItem()) {
        const QSignalBlocker blocker(this);
        setCurrentItem(pFound);
        scrollToItem(pFound);
    }
}

void COutlineView::OnChosen(QTreeWidgetItem* pItem)
{
    if (!pItem || !m_pEditor || !m_pEditor->GetDocument())
        return;
    emit PlaceChosen({m_pEditor->GetDocument()->GetPathName(),
                      pItem->data(0, kLineRole).toLongLong(), pItem->data(0, kColumnRole).toInt()});
}
