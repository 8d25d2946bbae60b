// The compiler message reader on arbitrary lines: it may refuse them, never crash, and
// what it accepts names a file without a directory.

#include "build/ErrorLine.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<ErrorLine> result = ParseErrorLine(line);
    if (!result)
        return 0;
    // The name is the file part's last component, before the first colon.
    if (result->fileName.isEmpty() || result->fileName.contains(u'/') ||
        result->fileName.contains(u':'))
        std::abort();
    if (!line.contains(result->fileName + u':'))
        std::abort();
    return 0;
}
