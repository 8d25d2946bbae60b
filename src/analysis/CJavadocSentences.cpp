#include "CJavadocSentences.h"

#include "help/JavadocSummary.h"

#include "framework/FileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// A class page is read whole; none of the JDK's is near this.
constexpr qint64 kMaxPageBytes = qint64(16) << 20;
} // namespace

QString CJavadocSentences::JavadocFolder(const QString& helpPath)
{
    if (helpPath.trimmed().isEmpty())
        return QString();
    const FileStatus status = StatFile(helpPath);
    if (status.IsFolder())
        return QDir::cleanPath(helpPath);
    const QFileInfo info(helpPath);
    const QString suffix = info.suffix().toLower();
    if (status.IsRegular() && (suffix == QLatin1String("html") || suffix == QLatin1String("htm")))
        return info.absolutePath();
    return QString();
}

QString CJavadocSentences::TypePage(const QString& folder, const QString& binaryName)
{
    if (folder != m_folder) {
        m_folder = folder;
        m_pages.clear();
        m_moduleFolders.clear();
        // The JDK's documentation puts each module's packages in a folder of its own.
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo(dir.filePath(name + QStringLiteral("/module-summary.html"))).isFile())
                m_moduleFolders << dir.filePath(name);
        }
    }
    const qsizetype nDot = binaryName.lastIndexOf(u'.');
    const QString package = nDot < 0 ? QString() : binaryName.left(nDot);
    const QString type = binaryName.mid(nDot + 1).replace(u'$', u'.');
    if (type.isEmpty())
        return QString();
    const QString relative =
        (package.isEmpty() ? QString() : QString(package).replace(u'.', u'/') + u'/') + type +
        QStringLiteral(".html");
    for (const QString& root : QStringList{folder} + m_moduleFolders) {
        const QString page = root + u'/' + relative;
        if (StatFile(page).IsRegular())
            return page;
    }
    return QString();
}

QString CJavadocSentences::Sentence(const QString& helpPath, const QString& binaryName,
                                    const QString& anchor)
{
    const QString folder = JavadocFolder(helpPath);
    if (folder.isEmpty() || binaryName.isEmpty())
        return QString();
    const QString page = TypePage(folder, binaryName);
    if (page.isEmpty())
        return QString();
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        if (m_pages.size() >= kMaxPages)
            m_pages.clear();
        QFile file(page);
        QHash<QString, QString> sentences;
        if (file.size() <= kMaxPageBytes && file.open(QIODevice::ReadOnly))
            sentences = JavadocSummary::FirstSentences(file.readAll());
        it = m_pages.insert(page, sentences);
    }
    return it->value(anchor);
}
