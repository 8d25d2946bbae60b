/*
 * Keeps a bounded list of paths, newest first, and carries it to and from the application's
 * profile under entries numbered from 1.
 */
#include "CRecentFileList.h"

#include "CWinApp.h"

CRecentFileList::CRecentFileList(const QString& section, const QString& entryFormat, int nSize)
    : m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(nSize)
{
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Removing first moves a known path instead of repeating it: adding B to A, B, C gives B, A,
    // C.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_files.size())
        m_files.removeAt(nIndex);
}

void CRecentFileList::ReadList(CWinApp& app)
{
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString path = app.GetProfileString(m_strSection, m_strEntryFormat.arg(i + 1));
        if (!path.isEmpty() && !m_files.contains(path))
            m_files.append(path);
    }
}

void CRecentFileList::WriteList(CWinApp& app) const
{
    // Slots past the end write an empty string, which clears entries of a longer earlier list.
    for (int i = 0; i < m_nSize; ++i)
        app.WriteProfileString(m_strSection, m_strEntryFormat.arg(i + 1), m_files.value(i));
}
