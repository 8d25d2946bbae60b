#include "CProjectSettings.h"

#include "framework/CSaveFile.h"
#include "framework/FileSystemName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
const char kProjectSection[] = "Project";
const char kRunSection[] = "Run";
const char kEnvironmentSection[] = "Environment";
const char kLibrariesSection[] = "Libraries";
const char kLibraryKey[] = "Library";
// A settings file larger than this is not one of ours.
constexpr qint64 kMaxFileBytes = qint64(4) << 20;

// Paths inside the project's folder relative to it ("." for the folder itself).
QString Relative(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    if (clean == folder)
        return QStringLiteral(".");
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return clean.startsWith(prefix) ? clean.mid(prefix.size()) : clean;
}

QString Absolute(const QString& path, const QString& folder)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(folder + u'/' + path);
}

// A value is one line: a setting that holds a line end cannot be written.
void AddLine(QByteArray& text, const QString& key, const QString& value)
{
    QString oneLine = value;
    oneLine.replace(u'\n', u' ').replace(u'\r', u' ');
    text += EncodeFileName(key) + '=' + EncodeFileName(oneLine) + '\n';
}
} // namespace

QString CProjectSettings::FilePath(const QString& projectPath)
{
    return projectPath + QStringLiteral(".ini");
}

bool CProjectSettings::IsDefault() const
{
    CProjectSettings defaults;
    defaults.m_strSavedFolder = m_strSavedFolder;
    return *this == defaults;
}

QByteArray CProjectSettings::ToText(const QString& projectFolder) const
{
    const QString folder = QDir::cleanPath(projectFolder);
    QByteArray text = "; The settings of a Vesk project. Paths are relative to this file's "
                      "folder.\n";
    text += QByteArray("[") + kProjectSection + "]\n";
    AddLine(text, QStringLiteral("Folder"), folder);
    text += QByteArray("\n[") + kRunSection + "]\n";
    AddLine(text, QStringLiteral("Arguments"), m_strArguments);
    AddLine(text, QStringLiteral("VMOptions"), m_strVMOptions);
    AddLine(text, QStringLiteral("WorkingFolder"),
            m_strWorkingFolder.isEmpty() ? QString() : Relative(m_strWorkingFolder, folder));
    text += QByteArray("\n[") + kEnvironmentSection + "]\n";
    for (const QString& line : m_environment) {
        const qsizetype nEquals = line.indexOf(u'=');
        if (nEquals > 0)
            AddLine(text, line.left(nEquals), line.mid(nEquals + 1));
    }
    text += QByteArray("\n[") + kLibrariesSection + "]\n";
    for (qsizetype i = 0; i < m_libraries.size(); ++i)
        AddLine(text, kLibraryKey + QString::number(i + 1), Relative(m_libraries[i], folder));
    return text;
}

CProjectSettings CProjectSettings::FromText(const QByteArray& text, const QString& projectFolder)
{
    const QString folder = QDir::cleanPath(projectFolder);
    CProjectSettings settings;
    QString section;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2).trimmed());
            continue;
        }
        const qsizetype nEquals = line.indexOf('=');
        if (nEquals <= 0)
            continue;
        const QString key = DecodeFileName(line.left(nEquals).trimmed());
        // The value as written, blanks at its ends aside: an argument's quotes keep its
        // own blanks.
        const QString value = DecodeFileName(line.mid(nEquals + 1).trimmed());
        if (key.isEmpty())
            continue;
        if (section == QLatin1String(kProjectSection)) {
            if (key == u"Folder")
                settings.m_strSavedFolder = value.isEmpty() ? QString() : QDir::cleanPath(value);
        } else if (section == QLatin1String(kRunSection)) {
            if (key == u"Arguments")
                settings.m_strArguments = value;
            else if (key == u"VMOptions")
                settings.m_strVMOptions = value;
            else if (key == u"WorkingFolder")
                settings.m_strWorkingFolder = Absolute(value, folder);
        } else if (section == QLatin1String(kEnvironmentSection)) {
            settings.m_environment << key + u'=' + value;
        } else if (section == QLatin1String(kLibrariesSection)) {
            // Library1, Library2, ... in the order of the file.
            if (key.startsWith(QLatin1String(kLibraryKey)) && !value.isEmpty())
                settings.m_libraries << Absolute(value, folder);
        }
    }
    return settings;
}

bool CProjectSettings::Read(const QString& projectPath, QString* pError)
{
    *this = CProjectSettings();
    const QString path = FilePath(projectPath);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (pError)
            *pError =
                info.isFile() ? file.errorString() : QStringLiteral("It is not a regular file.");
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        if (pError)
            *pError = QStringLiteral("It is too large to be a project's settings.");
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (pError)
            *pError = file.errorString();
        return false;
    }
    *this = FromText(text, QFileInfo(projectPath).absolutePath());
    return true;
}

bool CProjectSettings::Write(const QString& projectPath, QString* pError) const
{
    CSaveFile file(FilePath(projectPath));
    const QByteArray text = ToText(QFileInfo(projectPath).absolutePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (pError)
            *pError = file.ErrorText();
        file.cancelWriting();
        return false;
    }
    return true;
}

QProcessEnvironment CProjectSettings::Environment(const QProcessEnvironment& base) const
{
    QProcessEnvironment environment = base;
    for (const QString& line : m_environment) {
        const qsizetype nEquals = line.indexOf(u'=');
        if (nEquals > 0)
            environment.insert(line.left(nEquals), line.mid(nEquals + 1));
    }
    return environment;
}

QStringList CProjectSettings::InvalidEnvironmentLines() const
{
    QStringList invalid;
    for (const QString& line : m_environment) {
        if (line.indexOf(u'=') <= 0)
            invalid << line;
    }
    return invalid;
}
