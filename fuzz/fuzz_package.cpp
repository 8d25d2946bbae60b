// The package declaration reader on arbitrary source bytes: it may find no package,
// never crash, and a name it finds is dotted identifiers that the text declares.

#include "project/JavaPackage.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString package = DeclaredPackage(text);
    if (package.isEmpty())
        return 0;
    for (const QString& part : package.split(u'.')) {
        if (part.isEmpty() || part.contains(u' ') || part.contains(u'/') || part.contains(u';'))
            std::abort();
    }
    // The folder test accepts what the reader found.
    if (!SourceRoot(QStringLiteral("/r/") + QString(package).replace(u'.', u'/') +
                        QStringLiteral("/A.java"),
                    package))
        std::abort();
    return 0;
}
