#pragma once

// Whether Rebuild All compiles a source: when the source or its class file cannot be
// looked at, or the class file is older than the source. Times are whole seconds, and
// equal times count as up to date.

#include <QString>
#include <cstdint>
#include <optional>

// The rule itself; a missing time is a file that could not be looked at.
bool NeedsCompiling(std::optional<std::int64_t> sourceTime, std::optional<std::int64_t> classTime);

// Where the compiler puts the class file of a source: beside it, under its name.
QString ClassFilePath(const QString& sourcePath);

// The file's modification time in whole seconds, nothing when it cannot be looked at.
std::optional<std::int64_t> ModificationTime(const QString& path);

// The rule applied to the files on disk.
bool SourceNeedsCompiling(const QString& sourcePath);
