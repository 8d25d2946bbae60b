#pragma once

// What a file on disk is at one moment, cheap to take (one stat, no read): whether a
// regular file is there, which file it is (device and inode: a file put in its place by
// a rename is another one), its size and the time of its last change to the nanosecond.
// Two stamps that differ mean the file was changed, replaced or removed between them.

#include <QString>
#include <QtGlobal>

class CFileStamp
{
public:
    // A stamp of nothing: no file was looked at.
    CFileStamp() = default;
    static CFileStamp Of(const QString& path);

    bool IsValid() const { return m_bValid; }
    // Whether a regular file was there: a folder or a pipe in its place counts as none,
    // since nothing can be read from it as a document.
    bool Exists() const { return m_bExists; }

    bool operator==(const CFileStamp& other) const = default;

private:
    bool m_bValid = false;
    bool m_bExists = false;
    quint64 m_nDevice = 0;
    quint64 m_nInode = 0;
    qint64 m_nSize = 0;
    qint64 m_nModifiedNs = 0;
};
