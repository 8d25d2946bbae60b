#include "CHelpSource.h"

#include "CHlpFile.h"
#include "CJavadocSource.h"

#include <QFileInfo>

CHelpSource::~CHelpSource() = default;

std::unique_ptr<CHelpSource> CHelpSource::Open(const QString& path, QString* error)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    if (path.trimmed().isEmpty()) {
        message = QStringLiteral("No help file has been chosen.");
        return nullptr;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        message = QStringLiteral("The help file %1 does not exist.").arg(path);
        return nullptr;
    }
    // A folder, or a page of one, is javadoc; any other file must be a WinHelp file.
    const QString suffix = info.suffix().toLower();
    const bool page = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    if (info.isDir() || (page && !CHlpFile::HasMagic(path)))
        return CJavadocSource::Open(path, &message);
    return CHlpFile::Open(path, &message);
}

QStringList CHelpSource::TopicTitles() const
{
    QStringList titles;
    const int count = TopicCount();
    titles.reserve(count);
    for (int i = 0; i < count; ++i)
        titles.append(TopicTitle(i));
    return titles;
}

QString CHelpSource::TopicHtml(int topic) const
{
    return QStringLiteral("<p style=\"white-space: pre-wrap\">%1</p>")
        .arg(TopicText(topic).toHtmlEscaped());
}

QUrl CHelpSource::TopicUrl(int) const
{
    return {};
}

bool CHelpSource::SameKeyword(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int CHelpSource::NearestKeyword(const QStringList& keywords, const QString& text)
{
    int best = keywords.isEmpty() ? -1 : 0;
    qsizetype bestLength = -1;
    const QString wanted = text.toCaseFolded();
    for (int i = 0; i < keywords.size(); ++i) {
        const QString keyword = keywords[i].toCaseFolded();
        qsizetype common = 0;
        const qsizetype limit = std::min(keyword.size(), wanted.size());
        while (common < limit && keyword[common] == wanted[common])
            ++common;
        if (common > bestLength) {
            best = i;
            bestLength = common;
        }
    }
    return best;
}

void CHelpSource::AddProblem(const QString& problem)
{
    if (!m_problems.contains(problem))
        m_problems.append(problem);
}
