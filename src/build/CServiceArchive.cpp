#include "CServiceArchive.h"

#include "ChildProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Options given to every run of a service: the JVM's warnings go to its standard error,
// never into the replies on its standard output.
const QStringList kLogging{QStringLiteral("-Xlog:disable"),
                           QStringLiteral("-Xlog:all=warning:stderr")};

bool OnlyMine(const struct stat& st)
{
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// A folder this user owns, with no other user able to write to it, or to replace it.
bool IsPrivateFolder(const QString& path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return false;
    // The folder it is in: a place others may write to can only be one they cannot
    // rename this user's entries in (sticky).
    struct stat parent {
    };
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &parent) != 0)
        return false;
    const bool bOthersWrite = (parent.st_mode & 022) != 0;
    return (parent.st_uid == ::geteuid() || parent.st_uid == 0) &&
           (!bOthersWrite || (parent.st_mode & S_ISVTX));
}

bool MakePrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsPrivateFolder(path);
}

QByteArray FileIdentity(const QString& path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray("none");
    return QByteArray::number(qint64(st.st_dev)) + ':' + QByteArray::number(qint64(st.st_ino)) +
           ':' + QByteArray::number(qint64(st.st_size)) + ':' +
           QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

QString Hash(const QByteArray& bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// "NAME-JAR-KEY": JAR names the jar's place, KEY the JDK, the jar's version and the
// options. An archive of the same place and another key is an old one.
QString Prefix(const CServiceArchive::Service& service)
{
    return service.name + u'-' + Hash(QFile::encodeName(QFileInfo(service.jar).absoluteFilePath()));
}

QString Stem(const CServiceArchive::Service& service)
{
    const QFileInfo java(QFileInfo(service.java).canonicalFilePath());
    const QString jdk = java.dir().absolutePath() + QStringLiteral("/..");
    QByteArray key = QFile::encodeName(java.absoluteFilePath()) + '\n' +
                     FileIdentity(java.absoluteFilePath()) + '\n' +
                     FileIdentity(jdk + QStringLiteral("/lib/server/libjvm.so")) + '\n' +
                     FileIdentity(jdk + QStringLiteral("/lib/modules")) + '\n' +
                     FileIdentity(service.jar) + '\n' + service.mainClass.toUtf8() + '\n';
    for (const QString& arg : service.jvmArgs)
        key += arg.toUtf8() + '\0';
    return Prefix(service) + u'-' + Hash(key);
}

QStringList RunArgs(const CServiceArchive::Service& service, const QStringList& archive)
{
    return QStringList(service.jvmArgs)
           << kLogging << archive << QStringLiteral("-cp") << service.jar << service.mainClass;
}

// The stems whose archive a maker thread is making, and their lock. Never destroyed: a
// detached maker may still be running, or just ending, while the program exits.
std::mutex& MakingLock()
{
    static auto* pLock = new std::mutex;
    return *pLock;
}

std::set<QString>& BeingMade()
{
    static auto* pStems = new std::set<QString>;
    return *pStems;
}
} // namespace

QString CServiceArchive::Folder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = home + QStringLiteral("/.cache");
        ::mkdir(QFile::encodeName(base).constData(), 0700);
    }
    const QString vesk = QDir::cleanPath(base) + QStringLiteral("/vesk");
    const QString folder = vesk + QStringLiteral("/jvm");
    if (!MakePrivateFolder(vesk) && !IsPrivateFolder(vesk))
        return QString();
    return MakePrivateFolder(folder) ? folder : QString();
}

QString CServiceArchive::Find(const Service& service)
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return QString();
    const QString stem = Stem(service);
    // "STEM.SIZE.jsa": the size it had when it was written whole. A shorter one (cut by
    // a full disk, say) would end the JVM that maps it.
    const QStringList names =
        QDir(folder).entryList({stem + QStringLiteral(".*.jsa")}, QDir::Files | QDir::System);
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        struct stat st {
        };
        bool bNumber = false;
        const qint64 nSize = name.mid(stem.size() + 1).chopped(4).toLongLong(&bNumber);
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            OnlyMine(st) && bNumber && nSize == qint64(st.st_size))
            return path;
    }
    return QString();
}

bool CServiceArchive::Make(const Service& service)
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    const QString stem = Stem(service);
    const QString lockPath = folder + u'/' + stem + QStringLiteral(".lock");
    const int nLock = ::open(QFile::encodeName(lockPath).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (nLock < 0)
        return false;
    bool bMade = false;
    if (::flock(nLock, LOCK_EX | LOCK_NB) == 0) {
        bMade = !Find(service).isEmpty();
        const QString temporary = folder + u'/' + stem + QStringLiteral(".%1.part").arg(::getpid());
        if (!bMade) {
            QFile::remove(temporary);
            ChildSpec spec;
            spec.program = service.java;
            spec.args = RunArgs(service, {QStringLiteral("-XX:ArchiveClassesAtExit=") + temporary});
            spec.workDir = service.workDir;
            spec.removeFromEnvironment << QStringLiteral("JDK_JAVA_OPTIONS");
            spec.bBatch = true;
            const pid_t pid = StartChild(spec, nullptr);
            int status = 0;
            while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            struct stat st {
            };
            const QByteArray part = QFile::encodeName(temporary);
            const bool bWritten = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                                  ::lstat(part.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                                  st.st_uid == ::geteuid() && st.st_size > 0 &&
                                  ::chmod(part.constData(), 0600) == 0;
            const QString final = folder + u'/' + stem + u'.' +
                                  QString::number(qint64(st.st_size)) + QStringLiteral(".jsa");
            if (bWritten && ::rename(part.constData(), QFile::encodeName(final).constData()) == 0) {
                bMade = true;
                // Those of an older jar or JDK at the same place.
                const QString prefix = Prefix(service);
                for (const QString& name : QDir(folder).entryList({prefix + QStringLiteral("-*")},
                                                                  QDir::Files | QDir::System)) {
                    if (!name.startsWith(stem))
                        QFile::remove(folder + u'/' + name);
                }
            } else {
                QFile::remove(temporary);
            }
        }
        ::flock(nLock, LOCK_UN);
    }
    ::close(nLock);
    return bMade;
}

QStringList CServiceArchive::Options(const Service& service)
{
    const QString archive = Find(service);
    if (!archive.isEmpty())
        return QStringList(kLogging)
               << QStringLiteral("-XX:SharedArchiveFile=") + archive
               << QStringLiteral("-Xshare:auto") << QStringLiteral("-XX:+VerifySharedSpaces");
    const QString stem = Stem(service);
    {
        const std::lock_guard<std::mutex> lock(MakingLock());
        if (!BeingMade().insert(stem).second)
            return kLogging;
    }
    // The maker's parent-death signal is tied to the thread that starts it: this one,
    // which waits for it.
    std::thread([service, stem] {
        Make(service);
        const std::lock_guard<std::mutex> lock(MakingLock());
        BeingMade().erase(stem);
    }).detach();
    return kLogging;
}
