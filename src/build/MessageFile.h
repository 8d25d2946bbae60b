#pragma once

// Where the source that a compiler message names is. javac writes the file as it was
// given or found: relative to the folder it ran in, or absolute.

#include <QString>
#include <QStringList>
#include <functional>

// The file part as javac wrote it, taken relative to workDir, the folder of the compile
// that printed it (or as it stands when absolute), when there is such a file; else the
// first project entry, then the first open editor, whose path is that file or ends in
// its folders and name. Empty when none has it, and for a bare file name without a
// folder to look in: the rule by file name alone decides then.
QString LocateMessageFile(const QString& filePart, const QString& workDir,
                          const QStringList& projectEntries, const QStringList& editorPaths,
                          const std::function<bool(const QString&)>& isFile);
