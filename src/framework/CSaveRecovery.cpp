#include "CSaveRecovery.h"

#include "CSaveFile.h"
#include "FileCheck.h"
#include "FileSystemName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char kRecordName[] = "record";
constexpr char kFolderPrefix[] = "saving-";
constexpr qint64 kChunk = qint64(1) << 20;

void SyncPath(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool MakeFolders(const QByteArray& path)
{
    struct stat st {
    };
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !MakeFolders(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const char* p, qint64 n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, p, size_t(n));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        p += done;
        n -= done;
    }
    return true;
}

// The bytes of from into to, both at their starts: shared blocks where the file system
// can, else a copy inside the kernel, else through a buffer.
bool CopyBytes(int fdFrom, int fdTo, qint64 nSize)
{
    if (nSize == 0 || ::ioctl(fdTo, FICLONE, fdFrom) == 0)
        return true;
    qint64 nDone = 0;
    loff_t inOffset = 0;
    loff_t outOffset = 0;
    while (nDone < nSize) {
        const ssize_t n =
            ::copy_file_range(fdFrom, &inOffset, fdTo, &outOffset, size_t(nSize - nDone), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        nDone += n;
    }
    if (nDone == nSize)
        return true;
    // What copy_file_range did not do (another file system, an old kernel) goes through
    // memory, from where it stopped.
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    while (nDone < nSize) {
        const ssize_t n = ::pread(fdFrom, buffer.data(), buffer.size(), off_t(nDone));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (::lseek(fdTo, off_t(nDone), SEEK_SET) < 0 || !WriteAll(fdTo, buffer.data(), n))
            return false;
        nDone += n;
    }
    return true;
}

struct Record {
    QByteArray path;
    QByteArray copy; // the copy's name in its folder
    qint64 oldSize = -1;
    qint64 newSize = -1;
    QByteArray newHash; // hex
};

QByteArray WriteRecord(const Record& r)
{
    return "path=" + r.path.toPercentEncoding("/") + "\ncopy=" + r.copy.toPercentEncoding() +
           "\nold-size=" + QByteArray::number(r.oldSize) +
           "\nnew-size=" + QByteArray::number(r.newSize) + "\nnew-sha256=" + r.newHash + "\n";
}

bool ReadRecord(const QByteArray& text, Record* pRecord)
{
    Record r;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        bool bNumber = true;
        if (key == "path")
            r.path = QByteArray::fromPercentEncoding(value);
        else if (key == "copy")
            r.copy = QByteArray::fromPercentEncoding(value);
        else if (key == "old-size")
            r.oldSize = value.toLongLong(&bNumber);
        else if (key == "new-size")
            r.newSize = value.toLongLong(&bNumber);
        else if (key == "new-sha256")
            r.newHash = value;
        if (!bNumber)
            return false;
    }
    if (!r.path.startsWith('/') || r.copy.isEmpty() || r.copy.contains('/') || r.oldSize < 0 ||
        r.newSize < 0 || r.newHash.size() != 64)
        return false;
    *pRecord = r;
    return true;
}

bool SameBytes(QFile& a, QFile& b)
{
    if (a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        const QByteArray chunk = a.read(kChunk);
        if (chunk.isEmpty() || chunk != b.read(chunk.size()))
            return false;
    }
    return true;
}

CSaveRecovery::Leftover::State StateOf(const Record& record, const QString& path,
                                       const QString& copy)
{
    using State = CSaveRecovery::Leftover::State;
    QFile file(path);
    QFile old(copy);
    // A file that cannot be read now cannot be told whole: the user is asked.
    if (!OpenRegularFile(file, path) || !old.open(QIODevice::ReadOnly))
        return State::Neither;
    if (old.size() == record.oldSize && SameBytes(file, old))
        return State::OldText;
    if (file.size() != record.newSize || !file.seek(0))
        return State::Neither;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return State::Neither;
    return hash.result().toHex() == record.newHash ? State::NewText : State::Neither;
}

void RemoveFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    SyncPath(EncodeFileName(CSaveRecovery::StateFolder()));
}
} // namespace

CSaveRecovery::~CSaveRecovery()
{
    if (m_fdLock >= 0)
        ::close(m_fdLock);
}

QString CSaveRecovery::StateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/vesk");
}

QString CSaveRecovery::Folder() const
{
    return DecodeFileName(m_folder);
}

bool CSaveRecovery::Fail(const QString& reason)
{
    const QString folder = m_folder.isEmpty() ? StateFolder() : DecodeFileName(m_folder);
    m_strError = QStringLiteral("The old text could not be kept in %1 while the file is "
                                "written in place: %2")
                     .arg(folder, reason);
    if (m_fdLock >= 0)
        ::close(m_fdLock);
    m_fdLock = -1;
    if (!m_folder.isEmpty())
        QDir(DecodeFileName(m_folder)).removeRecursively();
    m_folder.clear();
    return false;
}

bool CSaveRecovery::Keep(int fdTarget, const QByteArray& target, qint64 newSize,
                         const QByteArray& newHash)
{
    const QByteArray state = EncodeFileName(StateFolder());
    if (!MakeFolders(state))
        return Fail(FileErrorText(errno));
    QByteArray folder = state + '/' + kFolderPrefix + "XXXXXX";
    if (!::mkdtemp(folder.data()))
        return Fail(FileErrorText(errno));
    m_folder = folder;
    // Held until the copy is dropped: a Vesk that starts meanwhile sees the save running.
    m_fdLock = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fdLock < 0 || ::flock(m_fdLock, LOCK_EX | LOCK_NB) != 0)
        return Fail(FileErrorText(errno));

    // The target may be open for writing only; the copy reads it through a descriptor
    // of its own, checked to be the same file.
    const int fdRead = ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fdRead < 0)
        return Fail(FileErrorText(errno));
    struct stat written {
    };
    struct stat read {
    };
    if (::fstat(fdTarget, &written) != 0 || ::fstat(fdRead, &read) != 0 ||
        written.st_dev != read.st_dev || written.st_ino != read.st_ino) {
        ::close(fdRead);
        return Fail(FileErrorText(ESTALE));
    }
    Record record;
    record.path = target;
    const qsizetype slash = target.lastIndexOf('/');
    record.copy = target.mid(slash + 1);
    record.oldSize = read.st_size;
    record.newSize = newSize;
    record.newHash = newHash.toHex();

    const QByteArray copyPath = folder + '/' + record.copy;
    const int fdCopy =
        ::open(copyPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fdCopy < 0) {
        ::close(fdRead);
        return Fail(FileErrorText(errno));
    }
    const bool bCopied = CopyBytes(fdRead, fdCopy, record.oldSize) && ::fsync(fdCopy) == 0;
    const int nCopyError = errno;
    ::close(fdRead);
    ::close(fdCopy);
    if (!bCopied)
        return Fail(FileErrorText(nCopyError));

    // The record appears whole or not at all: a folder without one was never used.
    const QByteArray recordPath = folder + '/' + kRecordName;
    const QByteArray recordTemp = recordPath + ".new";
    const int fdRecord =
        ::open(recordTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fdRecord < 0)
        return Fail(FileErrorText(errno));
    const QByteArray text = WriteRecord(record);
    const bool bWritten =
        WriteAll(fdRecord, text.constData(), text.size()) && ::fsync(fdRecord) == 0;
    const int nRecordError = errno;
    ::close(fdRecord);
    if (!bWritten)
        return Fail(FileErrorText(nRecordError));
    if (::rename(recordTemp.constData(), recordPath.constData()) != 0)
        return Fail(FileErrorText(errno));
    SyncPath(folder);
    SyncPath(state);
    return true;
}

void CSaveRecovery::Drop()
{
    if (m_folder.isEmpty())
        return;
    // The record first: a folder without one is of no use, whatever else is left.
    ::unlink((m_folder + '/' + kRecordName).constData());
    SyncPath(m_folder);
    QDir(DecodeFileName(m_folder)).removeRecursively();
    if (m_fdLock >= 0)
        ::close(m_fdLock);
    m_fdLock = -1;
    m_folder.clear();
}

std::vector<CSaveRecovery::Leftover> CSaveRecovery::Leftovers(bool bDropWhole)
{
    std::vector<Leftover> found;
    const QDir state(StateFolder());
    const QStringList names =
        state.entryList({QString::fromLatin1(kFolderPrefix) + '*'},
                        QDir::Dirs | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QString folder = state.filePath(name);
        const int fdLock = ::open(EncodeFileName(folder).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fdLock < 0)
            continue;
        if (::flock(fdLock, LOCK_EX | LOCK_NB) != 0) {
            // Its save is running in another Vesk.
            ::close(fdLock);
            continue;
        }
        QFile recordFile(folder + QLatin1Char('/') + QLatin1String(kRecordName));
        Record record;
        const bool bRecord = recordFile.exists();
        if (bRecord) {
            // A record is a few lines; anything far larger is no record of ours.
            if (!recordFile.open(QIODevice::ReadOnly) ||
                !ReadRecord(recordFile.read(64 * 1024), &record)) {
                ::close(fdLock);
                continue;
            }
        }
        Leftover leftover;
        leftover.folder = folder;
        if (bRecord) {
            leftover.path = DecodeFileName(record.path);
            leftover.copy = folder + QLatin1Char('/') + DecodeFileName(record.copy);
            leftover.state = StateOf(record, leftover.path, leftover.copy);
        }
        // Without a record the save stopped before it touched the file.
        if (!bRecord || (bDropWhole && leftover.state != Leftover::State::Neither))
            RemoveFolder(folder);
        else
            found.push_back(leftover);
        ::close(fdLock);
    }
    return found;
}

bool CSaveRecovery::Restore(const Leftover& leftover, QString* pError)
{
    QFile copy(leftover.copy);
    if (!copy.open(QIODevice::ReadOnly)) {
        *pError = FileErrorText(EIO);
        if (copy.error() == QFileDevice::OpenError)
            *pError = copy.errorString();
        return false;
    }
    CSaveFile file(leftover.path);
    if (!file.open(QIODevice::WriteOnly)) {
        *pError = file.ErrorText();
        return false;
    }
    while (!copy.atEnd()) {
        const QByteArray chunk = copy.read(kChunk);
        if (chunk.isEmpty() || file.write(chunk) != chunk.size()) {
            *pError = chunk.isEmpty() ? copy.errorString() : file.ErrorText();
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        *pError = file.ErrorText();
        return false;
    }
    Drop(leftover);
    return true;
}

void CSaveRecovery::Drop(const Leftover& leftover)
{
    ::unlink(EncodeFileName(leftover.folder + QLatin1Char('/') + QLatin1String(kRecordName))
                 .constData());
    RemoveFolder(leftover.folder);
}
