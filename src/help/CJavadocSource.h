#pragma once

// A javadoc folder as a help source: the path names the folder or a page in it (normally
// index.html). Its keywords are the names of modules, packages, types and members; each
// keyword leads to the pages (and anchors) that document it. The contents are the packages
// with their types.

#include "CHelpSource.h"
#include "CJavadocIndex.h"

#include <QDir>
#include <QHash>

class CJavadocSource : public CHelpSource
{
public:
    static std::unique_ptr<CJavadocSource> Open(const QString& path, QString* error);

    // A source over index entries already read (the folder is where their pages are).
    CJavadocSource(const QString& folder, const QString& title,
                   std::vector<CJavadocIndex::Entry> entries);

    QString Title() const override { return m_title; }
    QStringList Keywords() const override { return m_keywords; }
    QList<int> TopicsForKeyword(const QString& keyword) const override;
    // Tries, with case significant and then without: the word; the word without generic
    // arguments ("HashMap<>", "Map<String"); a dotted word as a nested or qualified type
    // ("Map.Entry", "java.util.HashMap") or as a member of a type ("String.valueOf"); last,
    // the name a dotted word ends in ("System.out.println"). A word with a '#' names a
    // member by its type and its anchor on the type's page, as the code model knows it
    // ("java.io.PrintStream#println(java.lang.String)", "java.util.Map.Entry#getKey()"):
    // that member, else the type, else the word as above.
    HelpLookup Lookup(const QString& word) const override;
    int TopicCount() const override { return static_cast<int>(m_entries.size()); }
    QString TopicTitle(int topic) const override;
    const std::vector<HelpContentsNode>& Contents() const override { return m_contents; }
    QString TopicText(int topic) const override;
    QUrl TopicUrl(int topic) const override;

    QString Folder() const { return m_folder.path(); }

private:
    HelpLookup Match(const QString& form, Qt::CaseSensitivity cs) const;
    HelpLookup MatchMember(const QString& word) const;
    void BuildIndex();
    void BuildContents();

    QDir m_folder;
    QString m_title;
    std::vector<CJavadocIndex::Entry> m_entries; // in index order
    // Of each entry: the type it is or belongs to, as written in a page's name
    // ("Map.Entry"), and with its package ("java.util.Map.Entry").
    std::vector<QString> m_typeNames;
    std::vector<QString> m_qualifiedTypes;
    QStringList m_keywords;
    QHash<QString, QList<int>> m_topicsByKeyword; // case-folded keyword to topics
    std::vector<HelpContentsNode> m_contents;
};
