/*
 * Mounts a size-limited tmpfs over a temporary folder and can use up its space, so that tests meet
 * a real out-of-space error.
 */
#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(qint64 nBytes)
{
    // For 65536 bytes this gives "size=65536,mode=0777"; the mode lets users other than root write
    // there.
    const QByteArray options = "size=" + QByteArray::number(nBytes) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0)
        m_bMounted = true;
    else
        m_strWhyNot = QStringLiteral("a small disk needs a tmpfs mounted, which needs root: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // Detaching works even while a file there is open, and must come before m_dir removes the
    // folder.
    if (m_bMounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::Fill()
{
    const int fd = ::open(QFile::encodeName(m_dir.path() + QStringLiteral("/.fill")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    // The last partial block.
    while (::write(fd, block, 1) > 0) {
    }
    // Read errno before close can change it; another write error does not count as full.
    const bool bFull = errno == ENOSPC;
    ::close(fd);
    return bFull;
}
