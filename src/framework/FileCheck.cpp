/*
 * Tells what a path names and opens it only if it is a regular file. StatFile and the check of an
 * open descriptor share FromStat, and NotRegularReason turns the resulting status into a sentence
 * for the user. OpenRegularFile builds on OpenRegularFileDescriptor, which looks at the path,
 * opens it and looks again. The reason is written only on failure, so a string passed in empty
 * stays empty on success.
 */
#include "FileCheck.h"

#include "FileSystemName.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FileStatus FromStat(const struct stat& st)
{
    FileStatus status;
    status.nInode = st.st_ino;
    status.nDevice = st.st_dev;
    // Widened to 64 bits before multiplying; 2 s and 5 ns become 2000000005.
    status.nModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (S_ISREG(st.st_mode)) {
        status.kind = FileKind::Regular;
        status.nSize = st.st_size;
    } else if (S_ISDIR(st.st_mode)) {
        status.kind = FileKind::Folder;
    } else if (S_ISFIFO(st.st_mode)) {
        status.kind = FileKind::Pipe;
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        status.kind = FileKind::Device;
    } else if (S_ISSOCK(st.st_mode)) {
        status.kind = FileKind::Socket;
    } else {
        status.kind = FileKind::Other;
    }
    return status;
}
} // namespace

FileStatus StatFile(const QString& path)
{
    struct stat st {
    };
    // An empty path is not given to stat but reported as ENOENT, like a missing file.
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &st) != 0) {
        FileStatus missing;
        missing.nError = path.isEmpty() ? ENOENT : errno;
        return missing;
    }
    return FromStat(st);
}

QString NotRegularReason(const FileStatus& status)
{
    switch (status.kind) {
    case FileKind::Missing:
        return FileErrorText(status.nError);
    case FileKind::Regular:
        return QString();
    case FileKind::Folder:
        return QStringLiteral("It is a folder, not a file.");
    case FileKind::Pipe:
        return QStringLiteral("It is a named pipe, not a file.");
    case FileKind::Device:
        return QStringLiteral("It is a device, not a file.");
    case FileKind::Socket:
        return QStringLiteral("It is a socket, not a file.");
    case FileKind::Other:
        break;
    }
    return QStringLiteral("It is not a regular file.");
}

QString FileErrorText(int nError)
{
    switch (nError) {
    case ENOSPC:
        return QStringLiteral("The disk is full.");
    case EDQUOT:
        return QStringLiteral("The disk is full: the quota of disk space is used up.");
    case EROFS:
        return QStringLiteral("The disk is read-only.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied.");
    case ENOENT:
        return QStringLiteral("No such file or folder.");
    case ENAMETOOLONG:
        return QStringLiteral("The name is too long.");
    case ENOMEM:
        return QStringLiteral("Not enough memory.");
    default:
        break;
    }
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which need not be in the buffer.
    const char* psz = ::strerror_r(nError, buffer, sizeof buffer);
    // System texts come without a full stop, so one is added to make a sentence like the ones
    // above.
    QString text = QString::fromLocal8Bit(psz);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

int OpenRegularFileDescriptor(const QString& path, QString* pReason)
{
    const FileStatus before = StatFile(path);
    if (!before.IsRegular()) {
        if (pReason)
            *pReason = NotRegularReason(before);
        return -1;
    }
    // O_NONBLOCK: should the path have become a pipe since the look, the open returns
    // at once instead of waiting for a writer; the check on the descriptor refuses it.
    int fd = -1;
    // A signal can interrupt the open before it finishes; that is no failure, so it is tried
    // again.
    do {
        fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (pReason)
            *pReason = FileErrorText(errno);
        return -1;
    }
    struct stat st {
    };
    // fstat asks about the file that was really opened, whatever the path names by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const FileStatus now = FromStat(st);
        ::close(fd);
        // NotRegularReason has no text for a regular status, so Other takes its place and the
        // caller gets a reason in every case.
        if (pReason)
            *pReason = NotRegularReason(now.IsRegular() ? FileStatus{FileKind::Other} : now);
        return -1;
    }
    // Reads of a regular file never wait in the sense O_NONBLOCK means; clear it so that
    // nothing downstream mistakes a short read for "try again".
    const int flags = ::fcntl(fd, F_GETFL);
    // If the flags cannot be read they are left alone, and the descriptor is still returned.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path, QString* pReason)
{
    const int fd = OpenRegularFileDescriptor(path, pReason);
    if (fd < 0)
        return false;
    // With AutoCloseHandle the QFile owns the descriptor once this succeeds and closes it; on
    // failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (pReason)
            *pReason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
