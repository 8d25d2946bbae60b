/*
 * Picks the local paths out of dragged URLs, skipping remote ones and those with an empty path.
 */
#include "DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

QStringList AfxDroppedFiles(const QMimeData* pData)
{
    QStringList files;
    if (!pData || !pData->hasUrls())
        return files;
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    }
    return files;
}
