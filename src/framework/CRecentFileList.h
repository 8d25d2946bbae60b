#pragma once

// The recent-file list of the File menu: the most recent first, each path once.

#include <QString>
#include <QStringList>

class CWinApp;

class CRecentFileList
{
public:
    CRecentFileList(const QString& section, const QString& entryFormat, int nSize);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    QString GetAt(int nIndex) const { return m_files.value(nIndex); }

    void Add(const QString& path);
    void Remove(int nIndex);

    void ReadList(CWinApp& app);
    void WriteList(CWinApp& app) const;

private:
    QString m_strSection;
    QString m_strEntryFormat; // "File%1"
    int m_nSize;
    QStringList m_files;
};
