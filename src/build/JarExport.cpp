#include "JarExport.h"

#include "project/JavaPackage.h"

#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <map>
#include <set>

namespace
{
constexpr qsizetype kManifestLineBytes = 72;

// A header of the manifest, its continuation lines beginning with a space.
QByteArray ManifestHeader(const QByteArray& name, const QByteArray& value)
{
    const QByteArray line = name + ": " + value;
    QByteArray text = line.left(kManifestLineBytes) + "\r\n";
    for (qsizetype at = kManifestLineBytes; at < line.size(); at += kManifestLineBytes - 1)
        text += ' ' + line.mid(at, kManifestLineBytes - 1) + "\r\n";
    return text;
}
} // namespace

QByteArray JarManifest(const QString& mainClass, const QStringList& libraries,
                       const QString& jarFolder)
{
    QByteArray text = ManifestHeader("Manifest-Version", "1.0");
    text += ManifestHeader("Created-By", "Vesk");
    text += ManifestHeader("Main-Class", mainClass.toUtf8());
    QStringList urls;
    const QString folder = QDir::cleanPath(jarFolder) + u'/';
    for (const QString& library : libraries) {
        QString path = QDir::cleanPath(library);
        if (QFileInfo(path).isDir())
            path += u'/';
        if (path.startsWith(folder))
            path = path.mid(folder.size());
        // A URL: blanks and other such bytes escaped, the slashes kept.
        urls << QString::fromLatin1(
            QUrl::toPercentEncoding(QString::fromUtf8(EncodeFileName(path)), "/"));
    }
    if (!urls.isEmpty())
        text += ManifestHeader("Class-Path", urls.join(u' ').toUtf8());
    return text;
}

std::vector<JarClassFolder> JarClassFiles(const QStringList& sources)
{
    std::map<QString, std::set<QString>> byRoot;
    for (const QString& source : sources) {
        const QString package = ReadDeclaredPackage(source);
        const QString dir = SplitPath(source).DriveDir();
        const std::optional<QString> root = SourceRoot(source, package);
        const QString classRoot = !package.isEmpty() && root ? *root : dir;
        // The folder's class files: the source's own types, nested and anonymous ones
        // and others declared beside them.
        const QFileInfoList classes =
            QDir(dir).entryInfoList({QStringLiteral("*.class")}, QDir::Files, QDir::Name);
        for (const QFileInfo& info : classes)
            byRoot[classRoot].insert(info.filePath().mid(classRoot.size()));
    }
    std::vector<JarClassFolder> folders;
    for (const auto& [root, files] : byRoot) {
        if (!files.empty())
            folders.push_back({root, QStringList(files.begin(), files.end())});
    }
    return folders;
}

QStringList JarArguments(const QString& jarPath, const QString& manifestPath,
                         const std::vector<JarClassFolder>& folders)
{
    QStringList args{QStringLiteral("--create"), QStringLiteral("--file"), jarPath,
                     QStringLiteral("--manifest"), manifestPath};
    for (const JarClassFolder& folder : folders) {
        args << QStringLiteral("-C") << folder.root;
        args << folder.files;
    }
    return args;
}
