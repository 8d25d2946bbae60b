#include "CRedirectFile.h"

#include <QDir>
#include <QFile>

#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CRedirectFile g_redirectFile;

namespace
{
const char kSuffix[] = ".tmp";
} // namespace

CRedirectFile::~CRedirectFile()
{
    Close();
}

bool CRedirectFile::Create()
{
    Close();
    m_strFailedFolder.clear();
    m_strFailure.clear();
    // QDir::tempPath() is empty when $TMPDIR names no directory.
    const QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        const QByteArray named = qgetenv("TMPDIR");
        m_strFailedFolder = named.isEmpty() ? dir : DecodeFileName(named);
        const FileStatus status = StatFile(m_strFailedFolder);
        m_strFailure = !status.Exists()    ? FileErrorText(status.nError)
                       : status.IsFolder() ? QStringLiteral("It is not a full path.")
                                           : QStringLiteral("It is not a folder.");
        m_strFailure += QStringLiteral(" TMPDIR names it.");
        return false;
    }
    QByteArray pattern = EncodeFileName(dir) + "/tmpXXXXXX";
    pattern += kSuffix;
    // mkostemps creates the file with O_EXCL and mode 0600.
    const int fd = ::mkostemps(pattern.data(), sizeof(kSuffix) - 1, O_CLOEXEC);
    if (fd < 0) {
        m_strFailedFolder = dir;
        m_strFailure = FileErrorText(errno);
        return false;
    }
    m_fd = fd;
    m_strPath = DecodeFileName(pattern);
    // Only this process and the compiler hold the file from here on.
    ::unlink(pattern.constData());
    return true;
}

qint64 CRedirectFile::GetLength() const
{
    struct stat st {
    };
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

std::optional<QByteArray> CRedirectFile::ReadAt(qint64 nOffset, qint64 nLength) const
{
    if (m_fd < 0 || nLength < 0 || nOffset < 0)
        return std::nullopt;
    QByteArray bytes(nLength, Qt::Uninitialized);
    qint64 nDone = 0;
    while (nDone < nLength) {
        const ssize_t n = ::pread(m_fd, bytes.data() + nDone, nLength - nDone, nOffset + nDone);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break; // the file got shorter: what is there is the output
        nDone += n;
    }
    bytes.truncate(nDone);
    return bytes;
}

void CRedirectFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CRedirectFile::Remove()
{
    // The name is not removed again: another program may have made a file of that
    // name since.
    Close();
    m_strPath.clear();
}
