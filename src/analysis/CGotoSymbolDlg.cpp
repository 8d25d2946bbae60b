#include "CGotoSymbolDlg.h"

#include "AnalysisProtocol.h"
#include "framework/ListNavigationKeys.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
enum Field { kKind, kDepth, kName, kDetail, kLine, kColumn, kOffset, kContainer, kPath, kFields };
enum Role { kPathRole = Qt::UserRole, kLineRole, kColumnRole };

bool IsType(const QString& kind)
{
    return kind == u"class" || kind == u"interface" || kind == u"enum" || kind == u"record" ||
           kind == u"annotation";
}
} // namespace

CGotoSymbolDlg::CGotoSymbolDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("gotoSymbol"));
    setWindowTitle(tr("Go to Symbol"));
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("gotoSymbolName"));
    m_pName->setAccessibleName(tr("Symbol"));
    m_pName->setPlaceholderText(tr("A type's or a member's name, or its humps"));
    m_pState = new QLabel(tr("Reading the project's symbols..."), this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("gotoSymbolList"));
    m_pList->setAccessibleName(tr("Symbols"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pName);
    pLayout->addWidget(m_pState);
    pLayout->addWidget(m_pList, 1);
    resize(620, 400);
    m_pName->installEventFilter(this);
    connect(m_pName, &QLineEdit::textChanged, this, &CGotoSymbolDlg::Refilter);
    connect(m_pName, &QLineEdit::returnPressed, this, &CGotoSymbolDlg::OnOpen);
    connect(m_pList, &QListWidget::itemActivated, this, &CGotoSymbolDlg::OnOpen);
}

void CGotoSymbolDlg::SetSymbols(const QList<QStringList>& records)
{
    m_symbols.clear();
    for (const QStringList& record : records) {
        if (record.size() >= kFields)
            m_symbols << record;
    }
    m_bLoaded = true;
    Refilter();
}

QStringList CGotoSymbolDlg::Listed() const
{
    QStringList listed;
    for (int i = 0; i < m_pList->count(); ++i)
        listed << m_pList->item(i)->text();
    return listed;
}

void CGotoSymbolDlg::Refilter()
{
    m_pList->clear();
    if (!m_bLoaded)
        return;
    const QString typed = m_pName->text().trimmed();
    struct Match {
        int nRank;
        const QStringList* pSymbol;
    };
    std::vector<Match> matches;
    for (const QStringList& symbol : std::as_const(m_symbols)) {
        const int nRank = typed.isEmpty() ? 1 : AnalysisProtocol::MatchRank(symbol[kName], typed);
        if (nRank > 0)
            matches.push_back({nRank, &symbol});
    }
    // The better match first; then types before members, then by name.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.nRank != b.nRank)
            return a.nRank > b.nRank;
        const bool bTypeA = IsType((*a.pSymbol)[kKind]);
        const bool bTypeB = IsType((*b.pSymbol)[kKind]);
        if (bTypeA != bTypeB)
            return bTypeA;
        return (*a.pSymbol)[kName].compare((*b.pSymbol)[kName], Qt::CaseInsensitive) < 0;
    });
    const size_t nShown = std::min<size_t>(matches.size(), kMaxListed);
    for (size_t i = 0; i < nShown; ++i) {
        const QStringList& symbol = *matches[i].pSymbol;
        const QString where =
            symbol[kContainer].isEmpty()
                ? QFileInfo(symbol[kPath]).fileName()
                : symbol[kContainer] + QStringLiteral(", ") + QFileInfo(symbol[kPath]).fileName();
        auto* pItem = new QListWidgetItem(
            QStringLiteral("%1%2  (%3)").arg(symbol[kName], symbol[kDetail], where), m_pList);
        pItem->setToolTip(symbol[kKind] + u' ' + symbol[kPath]);
        pItem->setData(kPathRole, symbol[kPath]);
        pItem->setData(kLineRole, qlonglong(symbol[kLine].toLong() - 1));
        pItem->setData(kColumnRole, symbol[kColumn].toInt() - 1);
    }
    m_pState->setText(matches.size() > nShown
                          ? tr("The first %1 of %2 symbols").arg(nShown).arg(matches.size())
                          : tr("%1 symbols").arg(matches.size()));
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
}

void CGotoSymbolDlg::OnOpen()
{
    const QListWidgetItem* pItem = m_pList->currentItem();
    if (!pItem)
        return;
    const NavigationPlace place{pItem->data(kPathRole).toString(),
                                pItem->data(kLineRole).toLongLong(),
                                pItem->data(kColumnRole).toInt()};
    // Sent before the dialog closes: closing deletes it.
    emit SymbolChosen(place);
    accept();
}

bool CGotoSymbolDlg::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pName && ForwardListNavigationKey(pEvent, m_pList))
        return true;
    return QDialog::eventFilter(pObject, pEvent);
}
