/*
 * Holds the defaults a help source can override: plain text as escaped HTML, lookup of the word as
 * it stands, no text search and no page addresses. TopicTitles, TopicHtml and Lookup are built on
 * the virtual methods of the concrete source.
 */
#include "CHelpSource.h"

#include <algorithm>

CHelpSource::~CHelpSource() = default;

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
    // Escaping keeps '<' and '&' from being read as markup, and pre-wrap keeps line breaks and
    // runs of spaces.
    return QStringLiteral("<p style=\"white-space: pre-wrap\">%1</p>")
        .arg(TopicText(topic).toHtmlEscaped());
}

HelpLookup CHelpSource::Lookup(const QString& word) const
{
    HelpLookup found;
    found.topics = TopicsForKeyword(word);
    if (!found.topics.isEmpty())
        found.keyword = word;
    return found;
}

QList<int> CHelpSource::SearchText(const QString&) const
{
    return {};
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
    // Starting at -1 lets the first keyword win even with nothing in common. For "prim" among
    // "print", "private" and "prime" the common lengths are 3, 3 and 4, so index 2 is returned.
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
