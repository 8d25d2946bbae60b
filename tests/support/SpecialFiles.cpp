/*
 * Makes file system entries that are not regular files, each on first request, and reports why
 * when the system refuses. Kinds are plain strings that serve as row names, as input to MakeAt
 * and, with hyphens, as file names. Links have their targets made through Path, which calls MakeAt
 * again. A separate guard uses the process alarm to end a test that blocks on such an entry.
 */
#include "SpecialFiles.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const char kPipe[] = "named pipe";
const char kDevice[] = "device node";
const char kFolder[] = "folder";
const char kSocket[] = "socket";
const char kLinkPrefix[] = "link to ";
} // namespace

SpecialFiles::SpecialFiles() = default;

SpecialFiles::~SpecialFiles()
{
    // Each socket stays open until here, so it remains bound while tests use its path.
    for (const int fd : m_sockets)
        ::close(fd);
}

QStringList SpecialFiles::Kinds()
{
    QStringList kinds{kPipe, kDevice, kFolder, kSocket};
    // Three links join the four plain kinds, which makes seven rows.
    for (const char* target : {kPipe, kDevice, kFolder})
        kinds << QLatin1String(kLinkPrefix) + QLatin1String(target);
    return kinds;
}

void SpecialFiles::AddRows()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : Kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

QString SpecialFiles::Path(const QString& kind, QString* pWhyNot)
{
    QString name = kind;
    // "link to folder" becomes "link-to-folder.java", so the name looks like a source file
    // although the entry is none.
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return MakeAt(kind, m_dir.filePath(name + QStringLiteral(".java")), pWhyNot);
}

QString SpecialFiles::MakeAt(const QString& kind, const QString& path, QString* pWhyNot)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    // lstat does not follow links, so a link counts as present whatever its target. An existing
    // entry is returned as it is, without a check of its kind, and *pWhyNot is left alone.
    if (::lstat(native.constData(), &st) == 0)
        return path;

    QString whyNot;
    if (kind.startsWith(QLatin1String(kLinkPrefix))) {
        // sizeof counts the closing NUL, so 9 - 1 = 8 characters are cut and "link to folder"
        // leaves "folder".
        const QString targetKind = kind.mid(int(sizeof kLinkPrefix) - 1);
        // A link to a device needs no device of its own: the system's zero device reads
        // without end, which a reader that opened it would show at once.
        const QString target =
            targetKind == QLatin1String(kDevice) ? QStringLiteral("/dev/zero") : Path(targetKind);
        if (::symlink(QFile::encodeName(target).constData(), native.constData()) != 0)
            whyNot = QStringLiteral("cannot make a symbolic link: %1").arg(strerror(errno));
    } else if (kind == QLatin1String(kPipe)) {
        if (::mkfifo(native.constData(), 0600) != 0)
            whyNot = QStringLiteral("cannot make a named pipe: %1").arg(strerror(errno));
    } else if (kind == QLatin1String(kDevice)) {
        // The zero device, under a name of our own.
        if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
            whyNot = QStringLiteral("making a device node needs root: %1").arg(strerror(errno));
    } else if (kind == QLatin1String(kFolder)) {
        if (::mkdir(native.constData(), 0700) != 0)
            whyNot = QStringLiteral("cannot make a folder: %1").arg(strerror(errno));
    } else if (kind == QLatin1String(kSocket)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Stored before bind, so the destructor closes it even when bind fails.
        if (fd >= 0)
            m_sockets.push_back(fd);
        // A path that just fills sun_path is refused too, which keeps a zero byte after the copied
        // name.
        if (native.size() >= qsizetype(sizeof address.sun_path)) {
            whyNot = QStringLiteral("the temporary folder's path is too long for a socket");
        } else {
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                whyNot = QStringLiteral("cannot make a socket: %1").arg(strerror(errno));
        }
    } else {
        whyNot = QStringLiteral("no such kind: %1").arg(kind);
    }
    // Written on success as well, which clears a reason left from an earlier call.
    if (pWhyNot)
        *pWhyNot = whyNot;
    return whyNot.isEmpty() ? path : QString();
}

namespace
{
// Runs as a signal handler, so it keeps to write and _exit, which may be called there. _exit runs
// no destructors, and the status 3 makes the run count as failed.
void OnHang(int)
{
    static const char message[] = "HangGuard: still waiting after the time allowed; a reader "
                                  "blocks on something that is not a regular file\n";
    (void)!::write(2, message, sizeof message - 1);
    ::_exit(3);
}
} // namespace

HangGuard::HangGuard(unsigned nSeconds)
{
    // The handler goes in before the alarm, since SIGALRM would otherwise end the program without
    // the message. A process has one alarm, so a second guard replaces the time of the first.
    std::signal(SIGALRM, &OnHang);
    ::alarm(nSeconds);
}

HangGuard::~HangGuard()
{
    ::alarm(0);
}
