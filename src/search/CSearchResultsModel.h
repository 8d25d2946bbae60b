#pragma once

// The results of a search across files as the pane shows them: a row for each file
// with hits, in the order the files were taken up whatever order they are done in,
// with the count of its hits, and under it a row for each hit, "path:line: text".
// For a replace, every file and hit has a tick: only the ticked hits are replaced.

#include "SearchTypes.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

class CSearchResultsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The parts of a hit's row for painting it: the prefix "path:line: ", the line, and
    // where in the line the match is; with a replace also what replaces it.
    enum Role {
        PrefixRole = Qt::UserRole + 1,
        LineRole,
        MatchStartRole,
        MatchLengthRole,
        ReplacementRole,
        IsHitRole,
    };

    explicit CSearchResultsModel(QObject* pParent = nullptr);
    ~CSearchResultsModel() override;

    // Empties the results for a new search; paths are shown relative to strRoot (when
    // under it). With bReplace, rows have ticks.
    void Reset(const QString& strRoot, bool bReplace);
    void AddFile(const CFileHits& hits);

    bool IsReplace() const { return m_bReplace; }
    int FileCount() const { return static_cast<int>(m_files.size()); }
    const CFileHits& FileAt(int nFile) const { return m_files[size_t(nFile)]->hits; }
    QString ShownPath(int nFile) const { return m_files[size_t(nFile)]->strShown; }
    bool IsHitTicked(int nFile, int nHit) const;
    // The hit of an index: false for a file's row.
    bool HitOf(const QModelIndex& index, int& nFile, int& nHit) const;
    QModelIndex HitIndex(int nFile, int nHit) const;
    QModelIndex FileIndex(int nFile) const;
    // The hit after (nStep 1) or before (-1) the one at index, across files; from a
    // file's row its first hit or the last hit before it; invalid past the ends.
    QModelIndex StepHit(const QModelIndex& index, int nStep) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The one column's header is hidden: it says nothing (not the column's number).
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct File {
        CFileHits hits;
        QString strShown;
        std::vector<bool> ticks;
    };
    int RowOf(const File* pFile) const;
    Qt::CheckState FileCheckState(const File& file) const;

    QString m_strRoot;
    bool m_bReplace = false;
    std::vector<std::unique_ptr<File>> m_files;
};
