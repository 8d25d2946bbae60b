#pragma once

// Puts bytes in place of the file at path at once, as a reader sees it: written beside
// it and renamed over it. The new file gets the mode a compiler's new file gets (the
// umask's), and, as the compiler's own class files, is not synced to disk.

#include <QByteArray>
#include <QString>

bool ReplaceFile(const QString& path, const QByteArray& bytes);
