// The factory of help sources: which reader a path is for. Apart from CHelpSource.cpp so
// that the base class knows none of the readers derived from it.

#include "CHelpSource.h"
#include "CHlpFile.h"
#include "CJavadocSource.h"

#include "framework/FileCheck.h"

#include <QFileInfo>

std::unique_ptr<CHelpSource> CHelpSource::Open(const QString& path, QString* error)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    if (path.trimmed().isEmpty()) {
        message = QStringLiteral("No help file has been chosen.");
        return nullptr;
    }
    const FileStatus status = StatFile(path);
    if (!status.Exists()) {
        message = QStringLiteral("The help file %1 does not exist.").arg(path);
        return nullptr;
    }
    // Only a file or a folder is opened: a named pipe or a device would be waited on.
    if (!status.IsRegular() && !status.IsFolder()) {
        message = QStringLiteral("The help file %1 cannot be opened. %2")
                      .arg(path, NotRegularReason(status));
        return nullptr;
    }
    // A folder, or a page of one, is javadoc; any other file must be a WinHelp file.
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const bool page = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    if (status.IsFolder() || (page && !CHlpFile::HasMagic(path)))
        return CJavadocSource::Open(path, &message);
    return CHlpFile::Open(path, &message);
}
