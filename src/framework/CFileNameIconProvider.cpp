#include "CFileNameIconProvider.h"

#include "FileCheck.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>

namespace
{
FileKind KindOf(const QFileInfo& info)
{
    return StatFile(info.absoluteFilePath()).kind;
}
} // namespace

QIcon CFileNameIconProvider::icon(const QFileInfo& info) const
{
    switch (KindOf(info)) {
    case FileKind::Folder:
        return info.isRoot() ? QFileIconProvider::icon(Drive) : QFileIconProvider::icon(Folder);
    case FileKind::Regular:
        break;
    default:
        return QFileIconProvider::icon(File);
    }
    const QList<QMimeType> types = m_mimes.mimeTypesForFileName(info.fileName());
    if (!types.isEmpty()) {
        QIcon themed = QIcon::fromTheme(types.constFirst().iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(types.constFirst().genericIconName());
        if (!themed.isNull())
            return themed;
    }
    return QFileIconProvider::icon(File);
}

QString CFileNameIconProvider::type(const QFileInfo& info) const
{
    switch (KindOf(info)) {
    case FileKind::Folder:
        return QStringLiteral("Folder");
    case FileKind::Pipe:
        return QStringLiteral("Named pipe");
    case FileKind::Device:
        return QStringLiteral("Device");
    case FileKind::Socket:
        return QStringLiteral("Socket");
    case FileKind::Regular:
        break;
    case FileKind::Missing:
    case FileKind::Other:
        return QStringLiteral("File");
    }
    const QList<QMimeType> types = m_mimes.mimeTypesForFileName(info.fileName());
    return types.isEmpty() ? QStringLiteral("File") : types.constFirst().comment();
}

void CFileNameIconProvider::UseFor(QFileDialog& dialog)
{
    static CFileNameIconProvider provider;
    dialog.setIconProvider(&provider);
}
