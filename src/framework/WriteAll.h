#pragma once

#include <QtGlobal>

// Writes all of nLength bytes to a descriptor, at nOffset when it is not negative (the
// descriptor's own position is then left alone), again after an interrupted or partial
// write. False with errno set; a write that takes nothing is EIO.
bool WriteAll(int fd, const char* pData, qint64 nLength, qint64 nOffset = -1);
