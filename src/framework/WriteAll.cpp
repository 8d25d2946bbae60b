#include "WriteAll.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const char* pData, qint64 nLength, qint64 nOffset)
{
    while (nLength > 0) {
        const ssize_t n = nOffset < 0 ? ::write(fd, pData, size_t(nLength))
                                      : ::pwrite(fd, pData, size_t(nLength), off_t(nOffset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        pData += n;
        nLength -= n;
        if (nOffset >= 0)
            nOffset += n;
    }
    return true;
}
