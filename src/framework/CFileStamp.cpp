/*
 * Takes the stamp with a single StatFile call, filling in identity, size and time only for a
 * regular file, so stamps of two missing files compare equal.
 */
#include "CFileStamp.h"

#include "FileCheck.h"

CFileStamp CFileStamp::Of(const QString& path)
{
    CFileStamp stamp;
    stamp.m_bValid = true;
    const FileStatus status = StatFile(path);
    if (!status.IsRegular())
        return stamp;
    stamp.m_bExists = true;
    stamp.m_nDevice = static_cast<quint64>(status.nDevice);
    stamp.m_nInode = static_cast<quint64>(status.nInode);
    stamp.m_nSize = status.nSize;
    stamp.m_nModifiedNs = status.nModifiedNs;
    return stamp;
}
