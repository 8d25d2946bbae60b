#include "CJavadocSource.h"

#include "HtmlText.h"

#include "framework/FileCheck.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>

namespace
{

constexpr qint64 kMaxIndexSize = 256LL * 1024 * 1024;
constexpr qint64 kMaxPageSize = 64LL * 1024 * 1024;

// Gives a null array when the file cannot be opened or is larger than limit; the caller is not
// told which. The limit is passed to read() as well, so a file that grows after the size check
// still cannot exceed it.
QByteArray ReadFile(const QString& path, qint64 limit)
{
    QFile file;
    if (!OpenRegularFile(file, path) || file.size() > limit)
        return {};
    return file.read(limit);
}

// A page of the folder named by an index: no way out of the folder, no other scheme.
bool InsideFolder(const QString& url)
{
    const QString path = url.section(QLatin1Char('#'), 0, 0);
    // The anchor is already cut off, so a colon inside it does no harm. A colon in the path means
    // a scheme ("mailto:x") or a drive ("C:/x"). A url that is only an anchor names no page and is
    // refused too.
    if (path.isEmpty() || path.contains(QLatin1String("://")) ||
        path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')))
        return false;
    // Inner steps are folded before the test: "a/../b.html" becomes "b.html" and passes, while
    // "a/../../b.html" becomes "../b.html" and is refused.
    const QString cleaned = QDir::cleanPath(path);
    return cleaned != QLatin1String(".") && cleaned != QLatin1String("..") &&
           !cleaned.startsWith(QLatin1String("../"));
}

QString PageTitle(const QString& indexPage)
{
    const QString html = HtmlText::Decode(ReadFile(indexPage, kMaxPageSize));
    // The title may run over several lines, so the dot matches line breaks too; the lazy group
    // stops at the first closing tag.
    static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*?)</title"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    return m.hasMatch() ? HtmlText::InlineText(m.captured(1)) : QString();
}

// "Outer.Inner" from "java.base/demo/Outer.Inner.html#x".
QString PageType(const QString& url)
{
    // The anchor goes first, since a slash in it would otherwise be taken for the last one of the
    // path.
    QString file = url.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('/'), -1);
    if (file.endsWith(QLatin1String(".html")))
        file.chop(5);
    return file;
}

// The word with its generic arguments taken out: "HashMap<>" -> "HashMap",
// "Map<String, List<Integer>>" -> "Map", "Map<String" -> "Map".
QString WithoutGenerics(const QString& word)
{
    QString out;
    int depth = 0;
    for (const QChar c : word) {
        if (c == QLatin1Char('<')) {
            ++depth;
        } else if (c == QLatin1Char('>')) {
            // A stray ">" is dropped without going below zero. At depth -1 the rest of the word
            // would be lost; as it is, "List>x" gives "Listx".
            if (depth > 0)
                --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// The Java name in a word that holds other characters too ("!done", "a+b" -> "a").
QString JavaName(const QString& word)
{
    qsizetype start = 0;
    // A digit cannot start a Java name, so "3x" gives "x". With no letter, "_" or "$" at all,
    // start reaches the end and the result is empty.
    while (start < word.size() && !word[start].isLetter() && word[start] != QLatin1Char('_') &&
           word[start] != QLatin1Char('$'))
        ++start;
    qsizetype end = start;
    while (end < word.size() && (word[end].isLetterOrNumber() || word[end] == QLatin1Char('_') ||
                                 word[end] == QLatin1Char('$') || word[end] == QLatin1Char('.')))
        ++end;
    QString name = word.mid(start, end - start);
    // Dots are accepted inside the name, so one that ends a sentence is caught as well: "list."
    // gives "list".
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

} // namespace

std::unique_ptr<CJavadocSource> CJavadocSource::Open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const QDir folder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    using Kind = CJavadocIndex::Kind;
    std::vector<CJavadocIndex::Entry> entries;
    auto add = [&entries](std::vector<CJavadocIndex::Entry> more) {
        entries.insert(entries.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    };
    auto read = [&folder](const QString& name) {
        return ReadFile(folder.filePath(name), kMaxIndexSize);
    };

    bool found = false;
    if (folder.exists(QStringLiteral("type-search-index.js")) ||
        folder.exists(QStringLiteral("member-search-index.js"))) {
        // JDK 9 and later.
        found = true;
        // Read once and used twice: the module map must exist before the other indexes are parsed,
        // and the same bytes then supply the package entries.
        const QByteArray packages = read(QStringLiteral("package-search-index.js"));
        const QHash<QString, QString> modules = CJavadocIndex::PackageModules(packages);
        add(CJavadocIndex::ParseSearchIndex(read(QStringLiteral("module-search-index.js")),
                                            Kind::Module, modules));
        add(CJavadocIndex::ParseSearchIndex(packages, Kind::Package, modules));
        add(CJavadocIndex::ParseSearchIndex(read(QStringLiteral("type-search-index.js")),
                                            Kind::Type, modules));
        add(CJavadocIndex::ParseSearchIndex(read(QStringLiteral("member-search-index.js")),
                                            Kind::Member, modules));
        add(CJavadocIndex::ParseSearchIndex(read(QStringLiteral("tag-search-index.js")), Kind::Tag,
                                            modules));
    } else {
        // JDK 8 and earlier: one index page, or one page per letter.
        if (folder.exists(QStringLiteral("index-all.html"))) {
            found = true;
            add(CJavadocIndex::ParseIndexPage(read(QStringLiteral("index-all.html")), QString()));
        } else {
            QDir split(folder.filePath(QStringLiteral("index-files")));
            QStringList pages =
                split.entryList({QStringLiteral("index-*.html")}, QDir::Files, QDir::NoSort);
            // Numeric order puts index-2.html before index-10.html. The later sort by keyword is
            // stable, so this reading order still decides between entries of the same name.
            QCollator numeric;
            numeric.setNumericMode(true);
            std::sort(pages.begin(), pages.end(), numeric);
            for (const QString& page : pages) {
                found = true;
                add(CJavadocIndex::ParseIndexPage(ReadFile(split.filePath(page), kMaxIndexSize),
                                                  QStringLiteral("index-files/")));
            }
        }
        // Read after the index pages, so that for a type found in both the constructor keeps the
        // entry from the index. The second list is used only when the first does not exist.
        for (const QString& list :
             {QStringLiteral("allclasses-frame.html"), QStringLiteral("allclasses-noframe.html")}) {
            if (folder.exists(list)) {
                found = true;
                add(CJavadocIndex::ParseClassList(read(list), QString()));
                break;
            }
        }
    }
    if (!found) {
        if (error)
            *error = QStringLiteral("%1 is not a javadoc folder: it has no index.")
                         .arg(QDir::toNativeSeparators(folder.path()));
        return nullptr;
    }
    // The title is only for show: without a readable index.html or a title in it, the folder's own
    // name serves.
    QString title = PageTitle(folder.filePath(QStringLiteral("index.html")));
    if (title.isEmpty())
        title = folder.dirName();
    return std::make_unique<CJavadocSource>(folder.path(), title, std::move(entries));
}

CJavadocSource::CJavadocSource(const QString& folder, const QString& title,
                               std::vector<CJavadocIndex::Entry> entries)
    : m_folder(folder), m_title(title)
{
    // Index order: by name, case ignored; a class list repeats what the index has.
    QSet<QString> urls;
    for (auto& entry : entries) {
        if (!InsideFolder(entry.url)) {
            AddProblem(QStringLiteral("An index entry names a page outside the folder."));
            continue;
        }
        // Only types are dropped as duplicates. Members, packages and the other kinds stay even
        // when they share a url with an earlier entry.
        if (entry.kind == CJavadocIndex::Kind::Type && urls.contains(entry.url))
            continue;
        // The url must be recorded before the move on the next line empties the entry.
        urls.insert(entry.url);
        m_entries.push_back(std::move(entry));
    }
    // This fixes the topic numbers. Being stable, it leaves entries whose names differ only in
    // case, or not at all, in the order they were read.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
        return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0;
    });
    m_typeNames.reserve(m_entries.size());
    m_qualifiedTypes.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        const bool typeOrMember =
            entry.kind == CJavadocIndex::Kind::Type || entry.kind == CJavadocIndex::Kind::Member;
        // The type comes from the page's file name, for a member too:
        // "java/lang/String.html#length()" gives "String", and with the package
        // "java.lang.String". Other kinds get an empty string, which keeps the lists as long as
        // m_entries.
        const QString type = typeOrMember ? PageType(entry.url) : QString();
        m_typeNames.push_back(type);
        m_qualifiedTypes.push_back(type.isEmpty() || entry.packageName.isEmpty()
                                       ? type
                                       : entry.packageName + QLatin1Char('.') + type);
    }
    // Both builders number topics by their place in m_entries, so they run only after the sort.
    BuildIndex();
    BuildContents();
}

void CJavadocSource::BuildIndex()
{
    for (int i = 0; i < TopicCount(); ++i) {
        const QString& keyword = m_entries[static_cast<size_t>(i)].keyword;
        // Spellings that differ in case share one list of topics, while m_keywords shows each
        // spelling. Match compares the real keywords again when case matters.
        QList<int>& topics = m_topicsByKeyword[keyword.toCaseFolded()];
        if (m_keywords.isEmpty() || m_keywords.last() != keyword)
            m_keywords.append(keyword);
        topics.append(i);
    }
    // The check in the loop sees only neighbours. The sort ignores case, so "List", "list", "List"
    // can follow each other, and the third would be listed again.
    m_keywords.removeDuplicates();
}

void CJavadocSource::BuildContents()
{
    // Package name to its own topic and its types.
    struct Package {
        // Stays -1 when types name a package that has no entry of its own; its node is then a
        // heading without a page.
        int topic = -1;
        std::vector<int> types;
    };
    // The map is ordered, so the packages come out sorted by name, with the unnamed one first.
    std::map<QString, Package> packages;
    for (int i = 0; i < TopicCount(); ++i) {
        const auto& entry = m_entries[static_cast<size_t>(i)];
        if (entry.kind == CJavadocIndex::Kind::Package)
            packages[entry.packageName].topic = i;
        else if (entry.kind == CJavadocIndex::Kind::Type)
            packages[entry.packageName].types.push_back(i);
    }
    for (auto& [name, package] : packages) {
        HelpContentsNode node;
        node.title = name.isEmpty() ? QStringLiteral("(unnamed package)") : name;
        node.topic = package.topic;
        // Sorted by label rather than keyword, so that "Greeter.Inner" stands near "Greeter" and
        // not under "Inner". Only the list of numbers is reordered, never m_entries.
        std::stable_sort(package.types.begin(), package.types.end(), [this](int a, int b) {
            return m_entries[static_cast<size_t>(a)].label.compare(
                       m_entries[static_cast<size_t>(b)].label, Qt::CaseInsensitive) < 0;
        });
        for (const int type : package.types)
            node.children.push_back({m_entries[static_cast<size_t>(type)].label, type, {}});
        m_contents.push_back(std::move(node));
    }
}

QList<int> CJavadocSource::TopicsForKeyword(const QString& keyword) const
{
    return m_topicsByKeyword.value(keyword.toCaseFolded());
}

HelpLookup CJavadocSource::Lookup(const QString& word) const
{
    QString sent = word.trimmed();
    if (sent.contains(QLatin1Char('#'))) {
        if (HelpLookup found = MatchMember(sent); !found.topics.isEmpty())
            return found;
        // Not in this folder: the type's simple name and the member's, as an editor's
        // word would give them ("PrintStream.println").
        const QString type = sent.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('.'), -1);
        const QString member = sent.section(QLatin1Char('#'), 1).section(QLatin1Char('('), 0, 0);
        sent = member.isEmpty() || member.contains(QLatin1Char('%')) || member == u"<init>"
                   ? type
                   : type + QLatin1Char('.') + member;
    }
    QStringList forms{sent};
    for (const QString& form : {WithoutGenerics(sent).trimmed(), JavaName(WithoutGenerics(sent))}) {
        if (!form.isEmpty() && !forms.contains(form))
            forms.append(form);
    }
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const QString& form : forms) {
            HelpLookup found = Match(form, cs);
            if (found.topics.isEmpty())
                continue;
            // A type that the word names when case is ignored comes before the members
            // of its exact case: "stream" offers Stream first, then the stream() methods.
            QList<int> types;
            for (const int topic : m_topicsByKeyword.value(form.toCaseFolded())) {
                if (m_entries[static_cast<size_t>(topic)].kind == CJavadocIndex::Kind::Type &&
                    m_entries[static_cast<size_t>(topic)].keyword.compare(form,
                                                                          Qt::CaseInsensitive) == 0)
                    types.append(topic);
            }
            for (const int topic : std::as_const(found.topics)) {
                if (!types.contains(topic))
                    types.append(topic);
            }
            found.topics = types;
            return found;
        }
    }
    // Last, the member a dotted word ends in when what comes before names no type: a
    // variable's ("out.println", "list.add").
    const QString name = forms.last().section(QLatin1Char('.'), -1);
    if (name == forms.last() || name.isEmpty())
        return {};
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        HelpLookup found = Match(name, cs);
        if (!found.topics.isEmpty())
            return found;
    }
    return {};
}

HelpLookup CJavadocSource::MatchMember(const QString& word) const
{
    const QString type = word.section(QLatin1Char('#'), 0, 0);
    const QString anchor = QUrl::fromPercentEncoding(word.section(QLatin1Char('#'), 1).toUtf8());
    HelpLookup found;
    int typeTopic = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_qualifiedTypes[i] != type)
            continue;
        const CJavadocIndex::Entry& entry = m_entries[i];
        if (entry.kind == CJavadocIndex::Kind::Type && typeTopic < 0)
            typeTopic = static_cast<int>(i);
        if (!anchor.isEmpty() && entry.kind == CJavadocIndex::Kind::Member &&
            QUrl::fromPercentEncoding(entry.url.section(QLatin1Char('#'), 1).toUtf8()) == anchor) {
            found.topics = {static_cast<int>(i)};
            found.keyword = entry.keyword;
            return found;
        }
    }
    // A member that the index does not list (inherited, say): its type's page.
    if (typeTopic >= 0) {
        found.topics = {typeTopic};
        found.keyword = m_entries[static_cast<size_t>(typeTopic)].keyword;
    }
    return found;
}

// Tries three meanings in turn and stops at the first that gives topics: the form as a whole
// keyword, as a type, as a member of a type. An empty topic list means no match.
HelpLookup CJavadocSource::Match(const QString& form, Qt::CaseSensitivity cs) const
{
    using Kind = CJavadocIndex::Kind;
    HelpLookup found;
    auto entry = [this](int topic) -> const CJavadocIndex::Entry& {
        return m_entries[static_cast<size_t>(topic)];
    };
    for (const int topic : m_topicsByKeyword.value(form.toCaseFolded())) {
        // The table ignores case, so its hits are compared again with the case rule asked for.
        if (entry(topic).keyword.compare(form, cs) == 0) {
            found.topics.append(topic);
            found.keyword = entry(topic).keyword;
        }
    }
    // A dot at either end leaves no owner or no name to split off, as in ".x" or "x.".
    const qsizetype dot = form.lastIndexOf(QLatin1Char('.'));
    if (!found.topics.isEmpty() || dot <= 0 || dot + 1 >= form.size())
        return found;

    // A nested type ("Map.Entry") or a type with its package ("java.util.HashMap").
    const QString name = form.mid(dot + 1);
    const QString owner = form.left(dot);
    // A nested or qualified type is indexed under its last part only. For "java.util.Map.Entry"
    // the candidates are those of "Entry", and the whole form is then compared with their type
    // names.
    const QList<int> named = m_topicsByKeyword.value(name.toCaseFolded());
    for (const int topic : named) {
        const size_t i = static_cast<size_t>(topic);
        if (entry(topic).kind == Kind::Type && entry(topic).keyword.compare(name, cs) == 0 &&
            (m_typeNames[i].compare(form, cs) == 0 || m_qualifiedTypes[i].compare(form, cs) == 0))
            found.topics.append(topic);
    }
    // A member of a type, named as the type is in either form ("String.valueOf",
    // "Map.Entry.getKey", "java.lang.String.valueOf").
    if (found.topics.isEmpty()) {
        // Here the owner is compared, not the whole form: "Map.Entry.getKey" looks among the
        // topics of "getKey" for those whose type is "Map.Entry". All overloads are collected.
        for (const int topic : named) {
            const size_t i = static_cast<size_t>(topic);
            if (entry(topic).kind == Kind::Member && entry(topic).keyword.compare(name, cs) == 0 &&
                (m_typeNames[i].compare(owner, cs) == 0 ||
                 m_qualifiedTypes[i].compare(owner, cs) == 0))
                found.topics.append(topic);
        }
    }
    if (!found.topics.isEmpty())
        found.keyword = entry(found.topics.front()).keyword;
    return found;
}

QString CJavadocSource::TopicTitle(int topic) const
{
    if (topic < 0 || topic >= TopicCount())
        return {};
    return m_entries[static_cast<size_t>(topic)].title;
}

QString CJavadocSource::TopicText(int topic) const
{
    if (topic < 0 || topic >= TopicCount())
        return {};
    const QString& url = m_entries[static_cast<size_t>(topic)].url;
    const QString path = url.section(QLatin1Char('#'), 0, 0);
    // The index may write the anchor percent-encoded; it is decoded here for the search in the
    // page's text, whereas TopicUrl passes it on as written.
    const QString anchor = QUrl::fromPercentEncoding(url.section(QLatin1Char('#'), 1).toUtf8());
    const QByteArray page = ReadFile(m_folder.filePath(path), kMaxPageSize);
    if (page.isNull())
        return QStringLiteral("The page %1 cannot be read.").arg(path);
    return HtmlText::PageText(HtmlText::Decode(page), anchor);
}

QUrl CJavadocSource::TopicUrl(int topic) const
{
    if (topic < 0 || topic >= TopicCount())
        return {};
    const QString& url = m_entries[static_cast<size_t>(topic)].url;
    // The anchor is split off first, because fromLocalFile would take "#" as part of the file
    // name.
    QUrl page = QUrl::fromLocalFile(m_folder.filePath(url.section(QLatin1Char('#'), 0, 0)));
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        page.setFragment(url.mid(hash + 1), QUrl::TolerantMode);
    return page;
}
