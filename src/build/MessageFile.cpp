#include "MessageFile.h"

#include <QDir>

namespace
{
// The first of paths that is path, or that ends in the folders and name of tail.
QString FindAmong(const QStringList& paths, const QString& path, const QString& tail)
{
    for (const QString& candidate : paths) {
        const QString clean = QDir::cleanPath(candidate);
        if ((!path.isEmpty() && clean == path) || (!tail.isEmpty() && clean.endsWith(u'/' + tail)))
            return candidate;
    }
    return QString();
}
} // namespace

QString LocateMessageFile(const QString& filePart, const QString& workDir,
                          const QStringList& projectEntries, const QStringList& editorPaths,
                          const std::function<bool(const QString&)>& isFile)
{
    if (filePart.isEmpty())
        return QString();
    const bool bAbsolute = filePart.startsWith(u'/');
    QString path;
    if (bAbsolute)
        path = QDir::cleanPath(filePart);
    else if (!workDir.isEmpty())
        path = QDir::cleanPath(workDir + u'/' + filePart);
    if (!path.isEmpty() && isFile(path))
        return path;
    // Folders and a name, matched by the end of a path; a bare name is left to the rule
    // by name, which prefers an open editor.
    QString tail;
    if (!bAbsolute) {
        tail = QDir::cleanPath(filePart);
        if (tail.startsWith(QStringLiteral("../")) || !tail.contains(u'/'))
            tail.clear();
    }
    if (path.isEmpty() && tail.isEmpty())
        return QString();
    if (QString found = FindAmong(projectEntries, path, tail); !found.isEmpty())
        return found;
    return FindAmong(editorPaths, path, tail);
}
