#pragma once

// A WinHelp 3.x / 4.0 help file (.hlp) with the contents file beside it (.cnt). Its
// keywords come from |KWBTREE and |KWDATA, its topics from |TOPIC with the titles of
// |TTLBTREE, and the contents' topic names are found through |CONTEXT. Macros in the file
// are never run; the ALink and KLink hotspots list the topics of their keywords (the
// A-keywords of |AWBTREE and |AWDATA, the index's K-keywords).

#include "CHelpSource.h"
#include "CHlpContentsFile.h"
#include "CHlpFileSystem.h"
#include "CHlpFontTable.h"
#include "CHlpPhrases.h"
#include "CHlpTopicFile.h"

#include <QByteArray>
#include <map>

class CHlpFile : public CHelpSource
{
public:
    // Help files larger than this are refused rather than read into memory.
    static constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;

    CHlpFile() = default;
    CHlpFile(const CHlpFile&) = delete;
    CHlpFile& operator=(const CHlpFile&) = delete;

    static bool HasMagic(const QString& path);
    static std::unique_ptr<CHlpFile> Open(const QString& path, QString* error);

    // Reads a help file from its bytes, with the bytes of its contents file if there is one.
    bool Load(QByteArray bytes, QByteArrayView contentsFile, QString* error);

    QString Title() const override { return m_title; }
    QStringList Keywords() const override;
    QList<int> TopicsForKeyword(const QString& keyword) const override;
    int TopicCount() const override { return static_cast<int>(m_topicList.size()); }
    QString TopicTitle(int topic) const override;
    const std::vector<HelpContentsNode>& Contents() const override { return m_contents; }
    QString TopicText(int topic) const override;
    QString TopicHtml(int topic) const override;
    bool CanSearchText() const override { return true; }
    QList<int> SearchText(const QString& words) const override;
    // The topic with the fonts, paragraph layout, tables and pictures of the file.
    HlpTopicContent TopicContent(int topic) const;
    const std::vector<HlpFont>& Fonts() const { return m_fonts.Fonts(); }

    // The topics of a hotspot's ALink (associative) or KLink macro: those of every
    // keyword listed, each once, by title.
    QList<int> TopicsForKeywordLink(bool associative, const QStringList& keywords) const;

    // The topic a context name (the target of a jump, an entry of the contents) names.
    int TopicForContext(const QString& context) const;
    // The name the |SYSTEM file gives the contents file, if any.
    QString ContentsFileName() const { return m_contentsFileName; }

private:
    struct Keyword {
        QString text;
        QList<quint32> offsets;
    };

    void ReadSystem();
    void ReadPhrases();
    HlpPicture Picture(int number, bool* damaged) const;
    HlpPicture Resolved(HlpPicture picture) const;
    void ReadKeywords();
    void ReadKeywordTable(const QByteArray& treeFile, const QByteArray& dataFile,
                          std::vector<Keyword>* keywords);
    QList<int> TopicsOf(const std::vector<Keyword>& table, const QStringList& wanted) const;
    void ListTopics();
    void ReadTopicTitles();
    void ReadContexts();
    void BuildContents(QByteArrayView contentsFile);
    int TopicForHash(quint32 hash) const;
    int TopicForOffset(quint32 offset) const;

    struct TopicEntry {
        quint32 offset = 0;
        QString title;
        int textTopic = -1; // the topic of |TOPIC, -1 when only its title could be read
    };

    CHlpFileSystem m_files;
    CHlpPhrases m_phrases;
    CHlpTopicFile m_topics;
    CHlpFontTable m_fonts;
    mutable std::map<int, std::pair<HlpPicture, bool>> m_pictures; // |bm<n>, damaged
    mutable QStringList m_searchTexts; // of each topic, its title and text case-folded
    int m_minor = 21;
    int m_flags = 0;
    QString m_title;
    QString m_contentsFileName;
    std::vector<Keyword> m_keywords;
    std::vector<Keyword> m_aKeywords;
    std::map<quint32, quint32> m_contexts; // hash to TOPICOFFSET
    std::vector<TopicEntry> m_topicList;   // in the order of their offsets
    std::vector<HelpContentsNode> m_contents;
};
