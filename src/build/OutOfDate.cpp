/*
 * Decides from modification times whether a source must be compiled. SourceNeedsCompiling takes
 * the source's time, derives the class file's path from the source's and hands both times to
 * NeedsCompiling.
 */
#include "OutOfDate.h"

#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"

#include <sys/stat.h>

bool NeedsCompiling(std::optional<std::int64_t> sourceTime, std::optional<std::int64_t> classTime)
{
    if (!sourceTime || !classTime)
        return true;
    return *classTime < *sourceTime;
}

QString ClassFilePath(const QString& sourcePath)
{
    const SplitPathResult parts = SplitPath(sourcePath);
    return parts.DriveDir() + parts.fname + QStringLiteral(".class");
}

std::optional<std::int64_t> ModificationTime(const QString& path)
{
    struct stat st {
    };
    if (::stat(EncodeFileName(path).constData(), &st) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtime);
}

bool SourceNeedsCompiling(const QString& sourcePath)
{
    const std::optional<std::int64_t> sourceTime = ModificationTime(sourcePath);
    // Without the source's time the answer is already settled, so the class file is not looked at.
    if (!sourceTime)
        return true;
    return NeedsCompiling(sourceTime, ModificationTime(ClassFilePath(sourcePath)));
}
