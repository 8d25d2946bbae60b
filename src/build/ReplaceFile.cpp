#include "ReplaceFile.h"

#include "framework/WriteAll.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool ReplaceFile(const QString& path, const QByteArray& bytes)
{
    static std::atomic<unsigned> s_nFile{0};
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary =
        target + ".vesk-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++s_nFile);
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool bWritten = WriteAll(fd, bytes.constData(), bytes.size());
    if (::close(fd) != 0 || !bWritten || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}
