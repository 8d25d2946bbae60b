/*
 * Collects the project files of a folder tree and finds the folder labels that tell files of equal
 * name apart. The two public functions share no state and do not call each other. One reads the
 * disk, the other works on the path strings alone.
 */
#include "ProjectFiles.h"

#include "framework/SplitPath.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <vector>

QStringList ProjectFilesInFolder(const QString& folder)
{
    QStringList files;
    // Folders still to be read wait on this stack instead of in recursive calls, so the depth of
    // the tree does not matter.
    std::vector<QString> pending{folder};
    while (!pending.empty()) {
        const QString current = pending.back();
        pending.pop_back();
        QDirIterator it(current, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir()) {
                if (!info.isSymLink() && !info.fileName().startsWith(QLatin1Char('.')))
                    pending.push_back(info.filePath());
                continue;
            }
            const QString ext = SplitPath(info.fileName()).ext;
            if (info.isFile() && (ExtEquals(ext, ".java") || ExtEquals(ext, ".html")))
                files << info.filePath();
        }
    }
    // Directory listings come in no fixed order, so only the sort makes the result repeatable.
    files.sort();
    return files;
}

namespace
{
// The last n components of a folder; past its first, the whole folder from the root.
QString FolderTail(const QStringList& components, qsizetype n)
{
    // The leading slash keeps a folder that is too short from equalling a longer folder's tail: at
    // n = 2, "/src" gives "/src" and "/a/src" gives "a/src".
    if (n > components.size())
        return QLatin1Char('/') + components.join(QLatin1Char('/'));
    return components.mid(components.size() - n).join(QLatin1Char('/'));
}
} // namespace

QStringList DistinguishingFolders(const QStringList& paths)
{
    QStringList labels(paths.size());
    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < paths.size(); ++i)
        byName[SplitPath(paths[i]).NameWithExt()].append(i);
    for (const QList<qsizetype>& group : std::as_const(byName)) {
        if (group.size() < 2)
            continue;
        std::vector<QStringList> folders;
        for (const qsizetype i : group)
            folders.push_back(SplitPath(paths[i]).dir.split(QLatin1Char('/'), Qt::SkipEmptyParts));
        for (size_t k = 0; k < folders.size(); ++k) {
            // The fewest last components no other folder of the group ends in.
            qsizetype n = 1;
            // When every tail is shared, n ends one past the folder's size and FolderTail gives
            // the whole folder.
            for (; n <= folders[k].size(); ++n) {
                const QString tail = FolderTail(folders[k], n);
                bool bShared = false;
                for (size_t other = 0; other < folders.size() && !bShared; ++other)
                    bShared = other != k && FolderTail(folders[other], n) == tail;
                if (!bShared)
                    break;
            }
            labels[group[static_cast<qsizetype>(k)]] = FolderTail(folders[k], n);
        }
    }
    return labels;
}
