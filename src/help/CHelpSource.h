#pragma once

// What the help viewer and vesk-helpdump read from a help source: a WinHelp file or a
// javadoc folder. Topics are numbered 0..TopicCount()-1 in the source's own order;
// keywords are listed in the order of its index and compare without regard to case.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

// What a lookup of a word found: the topics, and the index entry they were found under
// (empty when nothing was found).
struct HelpLookup {
    QList<int> topics;
    QString keyword;
};

struct HelpContentsNode {
    QString title;
    int topic = -1; // -1 for a heading (a book) that only holds other entries
    std::vector<HelpContentsNode> children;
};

class CHelpSource
{
public:
    virtual ~CHelpSource();

    // The path was given and could not be read as any kind of help source.
    static std::unique_ptr<CHelpSource> Open(const QString& path, QString* error);

    virtual QString Title() const = 0;
    virtual QStringList Keywords() const = 0;
    // The topics of every index entry equal to keyword (case ignored), in index order,
    // each topic once.
    virtual QList<int> TopicsForKeyword(const QString& keyword) const = 0;
    // The topics for a word as an editor sends it. A help file takes it as a keyword of its
    // index, exactly; a source may also try the forms a word of its language takes.
    virtual HelpLookup Lookup(const QString& word) const;

    virtual int TopicCount() const = 0;
    virtual QString TopicTitle(int topic) const = 0;
    QStringList TopicTitles() const;
    virtual const std::vector<HelpContentsNode>& Contents() const = 0;

    virtual QString TopicText(int topic) const = 0;
    // Full-text search: the topics whose title or text holds every one of the words (case
    // ignored), in topic order. Only sources that hold their text search it.
    virtual bool CanSearchText() const { return false; }
    virtual QList<int> SearchText(const QString& words) const;
    // Rich text for a viewer; links to other topics have the form "topic:N".
    virtual QString TopicHtml(int topic) const;
    // The page that shows the topic, when the source is a set of pages; else empty.
    virtual QUrl TopicUrl(int topic) const;

    // What did not read cleanly; the rest of the source is still shown.
    QStringList Problems() const { return m_problems; }

    static bool SameKeyword(const QString& a, const QString& b);
    // Index of the keyword nearest to text in keywords (the longest common beginning,
    // case ignored; the first of equals); -1 only for an empty list.
    static int NearestKeyword(const QStringList& keywords, const QString& text);

protected:
    void AddProblem(const QString& problem);

private:
    QStringList m_problems;
};
