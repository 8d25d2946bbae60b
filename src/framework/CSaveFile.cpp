#include "CSaveFile.h"

#include "FileCheck.h"
#include "FileSystemName.h"
#include "WriteAll.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kMaxLinks = 40;
constexpr int kMaxNameTries = 100;
constexpr qint64 kCopyChunk = qint64(1) << 20;

QByteArray DirOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray BaseOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Follows symbolic links to the file they end at, which need not exist yet: a link to a
// file not yet made saves as that file.
bool ResolveLinks(QByteArray path, QByteArray* pTarget, int* pError)
{
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {
        };
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT) {
                *pError = errno;
                return false;
            }
            *pTarget = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            *pTarget = path;
            return true;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n < 0) {
            *pError = errno;
            return false;
        }
        link.truncate(n);
        path = link.startsWith('/') ? link : DirOf(path) + '/' + link;
    }
    *pError = ELOOP;
    return false;
}

// Whether a file this process makes can be given the owner and group uid:gid.
bool CanGiveOwner(uid_t uid, gid_t gid)
{
    if (::geteuid() == 0)
        return true;
    if (uid != ::geteuid())
        return false;
    if (gid == ::getegid())
        return true;
    const int nGroups = ::getgroups(0, nullptr);
    if (nGroups <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(nGroups));
    const int nGot = ::getgroups(nGroups, groups.data());
    for (int i = 0; i < nGot; ++i) {
        if (groups[size_t(i)] == gid)
            return true;
    }
    return false;
}

void SyncFolder(const QByteArray& dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTempSuffixLength = 8;

// ".NAME.vesk-": what the name of a file beside NAME begins with; a random suffix of
// kTempSuffixLength letters follows.
QByteArray TempPrefixOf(const QByteArray& target)
{
    return "." + BaseOf(target) + ".vesk-";
}

QByteArray TempNameBeside(const QByteArray& target)
{
    QByteArray suffix(kTempSuffixLength, 'x');
    for (char& c : suffix)
        c = kTempLetters[QRandomGenerator::global()->bounded(int(sizeof kTempLetters) - 1)];
    return DirOf(target) + '/' + TempPrefixOf(target) + suffix;
}

bool IsTempNameOf(const char* pszName, const QByteArray& prefix)
{
    const QByteArrayView name(pszName);
    if (name.size() != prefix.size() + kTempSuffixLength || !name.startsWith(prefix))
        return false;
    const QByteArrayView suffix = name.sliced(prefix.size());
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The file beside is locked while a save of this user holds it (the lock goes with the
// process), so that a later save knows one that a kill left behind.
void LockAsOurs(int fd)
{
    ::flock(fd, LOCK_EX | LOCK_NB);
}

// A replace killed between naming its complete file and the rename leaves that file
// beside the target. Once a later save of the target has put its own text in place,
// such a file is of no more use and goes; only one that is certainly such a leftover:
// the name a save gives, a regular file of this user with no other name, and no save
// holding its lock.
void RemoveLeftoversBeside(const QByteArray& target)
{
    const QByteArray dir = DirOf(target);
    const QByteArray prefix = TempPrefixOf(target);
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* pDir = ::fdopendir(dirFd);
    if (!pDir) {
        ::close(dirFd);
        return;
    }
    std::vector<QByteArray> leftovers;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (IsTempNameOf(pEntry->d_name, prefix))
            leftovers.emplace_back(pEntry->d_name);
    }
    for (const QByteArray& name : leftovers) {
        const int fd = ::openat(dirFd, name.constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {
        };
        struct stat named {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(pDir);
}
} // namespace

CSaveFile::CSaveFile(const QString& path) : m_strPath(path) {}

CSaveFile::~CSaveFile()
{
    if (isOpen())
        cancelWriting();
    CloseAll();
}

bool CSaveFile::Fail(int nError)
{
    m_nError = nError;
    m_strError = FileErrorText(nError);
    setErrorString(m_strError);
    return false;
}

bool CSaveFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly) == ReadOnly)
        return false;
    m_bTouched = false;
    m_nError = 0;
    m_strError.clear();
    int nError = 0;
    if (m_strPath.isEmpty())
        return Fail(ENOENT);
    if (!ResolveLinks(EncodeFileName(m_strPath), &m_target, &nError))
        return Fail(nError);

    struct stat st {
    };
    if (::stat(m_target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            m_strError = NotRegularReason(StatFile(DecodeFileName(m_target)));
            if (m_strError.isEmpty())
                m_strError = NotRegularReason(FileStatus{FileKind::Other});
            setErrorString(m_strError);
            return false;
        }
        m_nUid = st.st_uid;
        m_nGid = st.st_gid;
        m_nMode = st.st_mode & 07777;
        // A replace makes a new file: with another name beside it the two would part,
        // and an owner this user cannot give would become this user's.
        m_way =
            st.st_nlink == 1 && CanGiveOwner(st.st_uid, st.st_gid) ? Way::Replace : Way::InPlace;
    } else if (errno == ENOENT) {
        m_way = Way::NewFile;
    } else {
        return Fail(errno);
    }

    if (m_way != Way::InPlace && !OpenBeside()) {
        // A folder that takes no new file: a file there that may be written is written
        // in place.
        if (m_way == Way::NewFile || (m_nError != EACCES && m_nError != EPERM))
            return false;
        m_way = Way::InPlace;
    }
    if (m_way == Way::InPlace && !OpenInPlace(true))
        return false;
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool CSaveFile::OpenBeside()
{
    const QByteArray dir = DirOf(m_target);
    // A new file gets the usual mode (less the umask); a replacing one the old file's,
    // once it is complete.
    const mode_t mode = m_way == Way::NewFile ? 0666 : 0600;
    // A file without a name until it is complete: a kill leaves nothing behind. It is
    // named through /proc, so that must be there.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            LockAsOurs(fd);
            m_fdOut = fd;
            m_bAnonymous = true;
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Fail(errno);
    }
    for (int i = 0; i < kMaxNameTries; ++i) {
        const QByteArray name = TempNameBeside(m_target);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            LockAsOurs(fd);
            m_fdOut = fd;
            m_tempName = name;
            return true;
        }
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

bool CSaveFile::OpenInPlace(bool bStage)
{
    const int fd = ::open(m_target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_strError = NotRegularReason(FileStatus{FileKind::Other});
        setErrorString(m_strError);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fdTarget = fd;
    // The new text is made complete before the old one is touched.
    if (bStage) {
        m_fdOut = ::memfd_create("vesk-save", MFD_CLOEXEC);
        if (m_fdOut < 0)
            return Fail(errno);
    }
    return true;
}

qint64 CSaveFile::readData(char*, qint64)
{
    return -1;
}

qint64 CSaveFile::writeData(const char* data, qint64 len)
{
    if (m_fdOut < 0)
        return -1;
    if (!WriteAll(m_fdOut, data, len, -1)) {
        Fail(errno);
        return -1;
    }
    return len;
}

bool CSaveFile::commit()
{
    if (!isOpen() || m_fdOut < 0)
        return false;
    const bool bDone = m_way == Way::InPlace ? CommitInPlace(m_fdOut) : CommitBeside();
    CloseAll();
    QIODevice::close();
    if (bDone)
        RemoveLeftoversBeside(m_target);
    return bDone;
}

bool CSaveFile::CommitBeside()
{
    // The data is on the disk before its name is: a crash then leaves the old text or
    // the new, never an empty file.
    if (::fdatasync(m_fdOut) != 0)
        return Fail(errno);
    if (m_way == Way::Replace) {
        struct stat st {
        };
        if (::fstat(m_fdOut, &st) != 0)
            return Fail(errno);
        if ((st.st_uid != m_nUid || st.st_gid != m_nGid) &&
            ::fchown(m_fdOut, m_nUid, m_nGid) != 0) {
            // The owner cannot be given after all: the complete copy is written into
            // the file itself.
            if (!OpenInPlace(false))
                return false;
            m_way = Way::InPlace;
            return CommitInPlace(m_fdOut);
        }
        // After the owner, which clears set-user-id and set-group-id bits.
        if (::fchmod(m_fdOut, mode_t(m_nMode)) != 0)
            return Fail(errno);
    }
    if (m_bAnonymous) {
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", m_fdOut);
        if (m_way == Way::NewFile &&
            ::linkat(AT_FDCWD, procPath, AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) == 0) {
            SyncFolder(DirOf(m_target));
            return true;
        }
        // A replace needs a name to rename from; it exists only for that moment.
        for (int i = 0; i < kMaxNameTries && m_tempName.isEmpty(); ++i) {
            const QByteArray name = TempNameBeside(m_target);
            if (::linkat(AT_FDCWD, procPath, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                m_tempName = name;
            else if (errno != EEXIST)
                return Fail(errno);
        }
        if (m_tempName.isEmpty())
            return Fail(EEXIST);
    }
    if (::rename(m_tempName.constData(), m_target.constData()) != 0)
        return Fail(errno);
    m_tempName.clear();
    SyncFolder(DirOf(m_target));
    return true;
}

bool CSaveFile::CommitInPlace(int fdFrom)
{
    struct stat from {
    };
    if (::fstat(fdFrom, &from) != 0)
        return Fail(errno);
    const qint64 nSize = from.st_size;
    // The space first: when the disk cannot hold the new text, the old one stays whole.
    if (nSize > 0 && ::fallocate(m_fdTarget, FALLOC_FL_KEEP_SIZE, 0, off_t(nSize)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return Fail(errno);
    std::vector<char> buffer(size_t(std::min(std::max<qint64>(nSize, 1), kCopyChunk)));
    // What the file is to hold, for the recovery copy's record.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 nDone = 0; nDone < nSize;) {
        const ssize_t n = ::pread(fdFrom, buffer.data(), buffer.size(), off_t(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : EIO);
        hash.addData(QByteArrayView(buffer.data(), n));
        nDone += n;
    }
    // The old text is on the disk elsewhere before the first byte goes over it.
    if (!m_recovery.Keep(m_fdTarget, m_target, nSize, hash.result())) {
        m_nError = 0;
        m_strError = m_recovery.ErrorText();
        setErrorString(m_strError);
        return false;
    }
    for (qint64 nDone = 0; nDone < nSize;) {
        const ssize_t n = ::pread(fdFrom, buffer.data(), buffer.size(), off_t(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : EIO);
        m_bTouched = true;
        if (!WriteAll(m_fdTarget, buffer.data(), n, nDone))
            return Fail(errno);
        nDone += n;
    }
    if (::ftruncate(m_fdTarget, off_t(nSize)) != 0 || ::fdatasync(m_fdTarget) != 0) {
        m_bTouched = true;
        return Fail(errno);
    }
    m_bTouched = false;
    m_recovery.Drop();
    return true;
}

void CSaveFile::cancelWriting()
{
    CloseAll();
    if (isOpen())
        QIODevice::close();
}

void CSaveFile::CloseAll()
{
    if (m_fdOut >= 0)
        ::close(m_fdOut);
    if (m_fdTarget >= 0)
        ::close(m_fdTarget);
    m_fdOut = -1;
    m_fdTarget = -1;
    m_bAnonymous = false;
    if (!m_tempName.isEmpty())
        ::unlink(m_tempName.constData());
    m_tempName.clear();
}
