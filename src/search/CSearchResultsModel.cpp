#include "CSearchResultsModel.h"

#include <QDir>

#include <algorithm>

CSearchResultsModel::CSearchResultsModel(QObject* pParent) : QAbstractItemModel(pParent) {}

CSearchResultsModel::~CSearchResultsModel() = default;

void CSearchResultsModel::Reset(const QString& strRoot, bool bReplace)
{
    beginResetModel();
    m_files.clear();
    m_strRoot = strRoot;
    m_bReplace = bReplace;
    endResetModel();
}

void CSearchResultsModel::AddFile(const CFileHits& hits)
{
    auto pFile = std::make_unique<File>();
    pFile->hits = hits;
    pFile->ticks.assign(hits.hits.size(), true);
    const QString relative =
        m_strRoot.isEmpty() ? QString() : QDir(m_strRoot).relativeFilePath(hits.strPath);
    pFile->strShown =
        relative.isEmpty() || relative.startsWith(QLatin1String("../")) ? hits.strPath : relative;
    const auto at = std::upper_bound(
        m_files.begin(), m_files.end(), hits.nOrder,
        [](qsizetype nOrder, const std::unique_ptr<File>& p) { return nOrder < p->hits.nOrder; });
    const int nRow = static_cast<int>(at - m_files.begin());
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_files.insert(at, std::move(pFile));
    endInsertRows();
}

int CSearchResultsModel::RowOf(const File* pFile) const
{
    const auto at = std::lower_bound(
        m_files.begin(), m_files.end(), pFile->hits.nOrder,
        [](const std::unique_ptr<File>& p, qsizetype nOrder) { return p->hits.nOrder < nOrder; });
    return at != m_files.end() && at->get() == pFile ? static_cast<int>(at - m_files.begin()) : -1;
}

bool CSearchResultsModel::IsHitTicked(int nFile, int nHit) const
{
    return m_files[size_t(nFile)]->ticks[size_t(nHit)];
}

bool CSearchResultsModel::HitOf(const QModelIndex& index, int& nFile, int& nHit) const
{
    if (!index.isValid() || !index.internalPointer())
        return false;
    nFile = RowOf(static_cast<const File*>(index.internalPointer()));
    nHit = index.row();
    return nFile >= 0;
}

QModelIndex CSearchResultsModel::HitIndex(int nFile, int nHit) const
{
    return index(nHit, 0, FileIndex(nFile));
}

QModelIndex CSearchResultsModel::FileIndex(int nFile) const
{
    return index(nFile, 0);
}

QModelIndex CSearchResultsModel::StepHit(const QModelIndex& current, int nStep) const
{
    int nFile = -1;
    int nHit = -1;
    if (!current.isValid()) {
        if (m_files.empty())
            return {};
        nFile = nStep > 0 ? 0 : FileCount() - 1;
        nHit = nStep > 0 ? -1 : static_cast<int>(m_files[size_t(nFile)]->hits.hits.size());
    } else if (!HitOf(current, nFile, nHit)) {
        nFile = current.row();
        nHit = -1;
        if (nStep < 0) {
            // Before a file's row: the last hit of the file above.
            if (--nFile < 0)
                return {};
            nHit = static_cast<int>(m_files[size_t(nFile)]->hits.hits.size());
        }
    }
    nHit += nStep;
    while (nFile >= 0 && nFile < FileCount()) {
        const int nHits = static_cast<int>(m_files[size_t(nFile)]->hits.hits.size());
        if (nHit >= 0 && nHit < nHits)
            return HitIndex(nFile, nHit);
        nFile += nStep;
        if (nFile < 0 || nFile >= FileCount())
            break;
        nHit = nStep > 0 ? 0 : static_cast<int>(m_files[size_t(nFile)]->hits.hits.size()) - 1;
    }
    return {};
}

QModelIndex CSearchResultsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < FileCount() ? createIndex(row, 0, nullptr) : QModelIndex();
    if (parent.internalPointer())
        return {};
    const File* pFile = m_files[size_t(parent.row())].get();
    if (row >= static_cast<int>(pFile->hits.hits.size()))
        return {};
    return createIndex(row, 0, const_cast<File*>(pFile));
}

QModelIndex CSearchResultsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    const int nRow = RowOf(static_cast<const File*>(child.internalPointer()));
    return nRow < 0 ? QModelIndex() : createIndex(nRow, 0, nullptr);
}

int CSearchResultsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FileCount();
    if (parent.internalPointer())
        return 0;
    return static_cast<int>(m_files[size_t(parent.row())]->hits.hits.size());
}

int CSearchResultsModel::columnCount(const QModelIndex&) const
{
    return 1;
}

Qt::CheckState CSearchResultsModel::FileCheckState(const File& file) const
{
    const auto nTicked = std::count(file.ticks.begin(), file.ticks.end(), true);
    if (nTicked == 0)
        return Qt::Unchecked;
    return nTicked == static_cast<qsizetype>(file.ticks.size()) ? Qt::Checked
                                                                : Qt::PartiallyChecked;
}

QVariant CSearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto* pHitFile = static_cast<const File*>(index.internalPointer());
    if (!pHitFile) {
        const File& file = *m_files[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QStringLiteral("%1 (%2)").arg(file.strShown).arg(file.hits.nTotal);
        case Qt::ToolTipRole:
            return file.hits.strPath;
        case Qt::CheckStateRole:
            return m_bReplace ? QVariant(FileCheckState(file)) : QVariant();
        case IsHitRole:
            return false;
        default:
            return {};
        }
    }
    const CSearchHit& hit = pHitFile->hits.hits[size_t(index.row())];
    const auto prefix = [&] {
        return QStringLiteral("%1:%2: ").arg(pHitFile->strShown).arg(hit.nLine);
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return prefix() + hit.strLine;
    case Qt::CheckStateRole:
        return m_bReplace
                   ? QVariant(pHitFile->ticks[size_t(index.row())] ? Qt::Checked : Qt::Unchecked)
                   : QVariant();
    case PrefixRole:
        return prefix();
    case LineRole:
        return hit.strLine;
    case MatchStartRole:
        return hit.nMatchStart;
    case MatchLengthRole:
        return hit.nMatchLength;
    case ReplacementRole:
        return m_bReplace ? QVariant(pHitFile->hits.bUtf8 ? QString::fromUtf8(hit.replacement)
                                                          : QString::fromLatin1(hit.replacement))
                          : QVariant();
    case IsHitRole:
        return true;
    default:
        return {};
    }
}

bool CSearchResultsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_bReplace || role != Qt::CheckStateRole || !index.isValid())
        return false;
    const bool bTick = value.toInt() != Qt::Unchecked;
    int nFile = -1;
    int nHit = -1;
    if (HitOf(index, nFile, nHit)) {
        m_files[size_t(nFile)]->ticks[size_t(nHit)] = bTick;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        const QModelIndex fileIndex = FileIndex(nFile);
        emit dataChanged(fileIndex, fileIndex, {Qt::CheckStateRole});
        return true;
    }
    File& file = *m_files[size_t(index.row())];
    std::fill(file.ticks.begin(), file.ticks.end(), bTick);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (!file.ticks.empty())
        emit dataChanged(HitIndex(index.row(), 0),
                         HitIndex(index.row(), static_cast<int>(file.ticks.size()) - 1),
                         {Qt::CheckStateRole});
    return true;
}

QVariant CSearchResultsModel::headerData(int, Qt::Orientation, int role) const
{
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}

Qt::ItemFlags CSearchResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_bReplace)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}
