// The first sentences of a javadoc class page on arbitrary bytes.

#include "help/JavadocSummary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& sentence : JavadocSummary::FirstSentences(bytes)) {
        if (sentence.isEmpty() || sentence.size() > 400)
            __builtin_trap(); // an empty sentence is never kept, a long one is cut
    }
    return 0;
}
