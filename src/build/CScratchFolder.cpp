#include "CScratchFolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The template of a new folder, once the abandoned ones have gone.
QString TemplatePathAfterSweep()
{
    const QString dir = QDir::tempPath();
    CScratchFolder::RemoveAbandoned(dir);
    return dir + u'/' + QLatin1String(CScratchFolder::kNamePrefix) + QStringLiteral("XXXXXX");
}

// The name the lock is made under, before it is locked.
constexpr char kNewLockName[] = ".owner-new";

QByteArray LockPath(const QString& folder, const char* pszName)
{
    return QFile::encodeName(folder + u'/' + QLatin1String(pszName));
}

// Opens the lock file of folder without following a link; -1 when there is none.
int OpenLock(const QString& folder, int flags, const char* pszName = CScratchFolder::kLockName)
{
    return ::open(LockPath(folder, pszName).constData(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW,
                  0600);
}
} // namespace

CScratchFolder::CScratchFolder() : m_dir(TemplatePathAfterSweep())
{
    if (!m_dir.isValid())
        return;
    // The lock is not inherited by the compilers (close on exec): it goes with this
    // process alone. It is locked under another name and then given its own, so that
    // another Vesk's sweep never finds it there before it is locked.
    const int fd = OpenLock(m_dir.path(), O_CREAT | O_EXCL, kNewLockName);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(LockPath(m_dir.path(), kNewLockName).constData(),
                 LockPath(m_dir.path(), kLockName).constData()) != 0) {
        ::close(fd);
        return;
    }
    m_fdLock = fd;
}

CScratchFolder::~CScratchFolder()
{
    m_dir.remove();
    if (m_fdLock >= 0)
        ::close(m_fdLock);
}

void CScratchFolder::RemoveAbandoned(const QString& dir)
{
    if (dir.isEmpty())
        return;
    const QStringList names =
        QDir(dir).entryList(QStringList{QLatin1String(kNamePrefix) + u'*'},
                            QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString folder = dir + u'/' + name;
        struct stat st {
        };
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const int fd = OpenLock(folder, 0);
        if (fd < 0)
            continue;
        // Taken at once: its owner has gone. The lock is held while the folder goes, so
        // nothing else takes it for its own meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(folder).removeRecursively();
        ::close(fd);
    }
}
