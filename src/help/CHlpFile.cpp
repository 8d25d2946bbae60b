#include "CHlpFile.h"

#include "CByteReader.h"
#include "CHlpBTree.h"
#include "CHlpPicture.h"
#include "HlpCodec.h"

#include "framework/FileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace
{

constexpr quint16 kSystemMagic = 0x036C;
constexpr quint16 kSystemTitle = 1;
constexpr quint16 kSystemContentsFile = 10;
// Below this minor version |SYSTEM holds a bare title string after its header; from it on, a run
// of typed records.
constexpr int kFirstMinorWithRecords = 17;
constexpr int kFirstMinorWithLz77Phrases = 17;
constexpr qint64 kMaxContentsFileSize = 16 * 1024 * 1024;

const QByteArray kSystemFile = QByteArrayLiteral("|SYSTEM");
const QByteArray kTopicFile = QByteArrayLiteral("|TOPIC");
const QByteArray kPhrasesFile = QByteArrayLiteral("|Phrases");
const QByteArray kPhrIndexFile = QByteArrayLiteral("|PhrIndex");
const QByteArray kPhrImageFile = QByteArrayLiteral("|PhrImage");
const QByteArray kKeywordTreeFile = QByteArrayLiteral("|KWBTREE");
const QByteArray kKeywordDataFile = QByteArrayLiteral("|KWDATA");
// The A-keywords, which only ALink macros look up; no index shows them.
const QByteArray kAKeywordTreeFile = QByteArrayLiteral("|AWBTREE");
const QByteArray kAKeywordDataFile = QByteArrayLiteral("|AWDATA");
const QByteArray kTitleTreeFile = QByteArrayLiteral("|TTLBTREE");
const QByteArray kContextFile = QByteArrayLiteral("|CONTEXT");
const QByteArray kFontFile = QByteArrayLiteral("|FONT");

// Returns nothing when the file cannot be opened or exceeds limit, and says why in error unless
// that is null. A file too large is refused rather than cut short; one of exactly limit bytes is
// accepted.
std::optional<QByteArray> ReadAtMost(const QString& path, qint64 limit, QString* error)
{
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, path, &reason)) {
        if (error)
            *error = QStringLiteral("Cannot open the help file %1. %2")
                         .arg(QDir::toNativeSeparators(path), reason);
        return std::nullopt;
    }
    if (file.size() > limit) {
        if (error)
            *error = QStringLiteral("The help file %1 is too large.")
                         .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    // The limit is given again so that a file that grew after the size check still cannot exceed
    // it.
    return file.read(limit);
}

// The contents file beside the help file: the one |SYSTEM names, or the help file's own
// name with .cnt, in whatever case the folder has it.
QString FindContentsFile(const QFileInfo& help, const QString& systemName)
{
    const QDir dir = help.absoluteDir();
    QStringList wanted;
    // Just the file name is kept, since the search stays in the help file's folder:
    // "C:\docs\Guide.cnt" becomes "Guide.cnt". Backslashes are turned first because QFileInfo does
    // not take them as separators on every platform.
    if (!systemName.isEmpty())
        wanted.append(
            QFileInfo(QString(systemName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
    // completeBaseName drops the last suffix alone, so "guide.v2.hlp" looks for "guide.v2.cnt".
    // This name comes second and is tried when the one from |SYSTEM is not in the folder.
    wanted.append(help.completeBaseName() + QLatin1String(".cnt"));
    const QStringList present = dir.entryList(QDir::Files);
    for (const QString& name : wanted) {
        for (const QString& file : present) {
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(file);
        }
    }
    return {};
}

// The link of an ALink or KLink hotspot, in text or on a picture: "alink:a;b".
QString KeywordLinkUrl(const HlpCodec::KeywordLink& link)
{
    QUrl url;
    url.setScheme(link.associative ? QStringLiteral("alink") : QStringLiteral("klink"));
    url.setPath(link.keywords.join(QLatin1Char(';')));
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// Looks at the first four bytes alone, so a true result does not promise that Load will succeed.
bool CHlpFile::HasMagic(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    const QByteArray head = file.read(4);
    return CByteReader(head).U32() == CHlpFileSystem::kMagic;
}

// Loads in two steps, because the name of the contents file is known only after Load has read
// |SYSTEM. Load first builds the contents from the topics, and BuildContents then replaces them if
// a contents file is found and can be read.
std::unique_ptr<CHlpFile> CHlpFile::Open(const QString& path, QString* error)
{
    std::optional<QByteArray> bytes = ReadAtMost(path, kMaxFileSize, error);
    if (!bytes)
        return nullptr;
    auto help = std::make_unique<CHlpFile>();
    if (!help->Load(std::move(*bytes), {}, error)) {
        // Replaces the message from Load with one that names the path.
        if (error)
            *error = QStringLiteral("%1 is not a Windows Help file.")
                         .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    const QString contents = FindContentsFile(QFileInfo(path), help->ContentsFileName());
    if (!contents.isEmpty()) {
        // No error is asked for: a contents file that cannot be read leaves the list of topics as
        // the contents, and the help file still opens.
        const std::optional<QByteArray> cnt = ReadAtMost(contents, kMaxContentsFileSize, nullptr);
        if (cnt)
            help->BuildContents(*cnt);
    }
    return help;
}

// Fails just when the internal file system cannot be opened; a missing or damaged part is reported
// as a problem and the rest stays usable. Call it once, on a new object: the topic, keyword and
// context lists are added to, not cleared first.
bool CHlpFile::Load(QByteArray bytes, QByteArrayView contentsFile, QString* error)
{
    if (!m_files.Open(std::move(bytes))) {
        if (error)
            *error = QStringLiteral("This is not a Windows Help file.");
        return false;
    }
    if (m_files.Damaged())
        AddProblem(QStringLiteral("The help file is damaged; some of it cannot be read."));
    // Must come first: it sets m_minor and m_flags, which choose the phrase format and the topic
    // layout below.
    ReadSystem();
    // Must precede m_topics.Load, which is handed the phrase table by address.
    ReadPhrases();
    // A help file without a font table is no problem; TopicContent then falls back to the ANSI
    // character set.
    if (m_files.Contains(kFontFile) &&
        (!m_fonts.Load(m_files.File(kFontFile)) || m_fonts.Damaged()))
        AddProblem(QStringLiteral("The font table is damaged."));
    if (m_files.Contains(kTopicFile)) {
        m_topics.Load(m_files.File(kTopicFile), CHlpTopicFile::LayoutFor(m_minor, m_flags),
                      &m_phrases);
        if (m_topics.Damaged())
            AddProblem(QStringLiteral("The text of some topics cannot be read."));
    } else {
        AddProblem(QStringLiteral("The help file holds no topics."));
    }
    ListTopics();
    ReadKeywords();
    ReadContexts();
    // Must come last, since contexts in the contents file resolve through m_contexts and
    // m_topicList, and the fallback list uses the final titles.
    BuildContents(contentsFile);
    return true;
}

// On a missing or damaged header m_minor and m_flags keep their initial values, and the later
// steps run with those.
void CHlpFile::ReadSystem()
{
    if (!m_files.Contains(kSystemFile)) {
        AddProblem(QStringLiteral("The help file has no system information."));
        return;
    }
    CByteReader r(m_files.File(kSystemFile));
    const quint16 magic = r.U16();
    const quint16 minor = r.U16();
    r.U16(); // major
    r.U32(); // date
    const quint16 flags = r.U16();
    if (!r.Ok() || magic != kSystemMagic) {
        AddProblem(QStringLiteral("The help file's system information is damaged."));
        return;
    }
    // Stored once the whole header has been read and its magic checked, so a damaged header cannot
    // set the layout.
    m_minor = minor;
    m_flags = flags;
    if (minor < kFirstMinorWithRecords) {
        m_title = HlpCodec::DecodeAnsi(r.StringZ());
        return;
    }
    // Each record is a 16-bit type, a 16-bit size and that many bytes of data. Fewer than 4 bytes
    // left cannot hold another record header. A record of an unused type is passed over by its
    // size.
    while (r.Remaining() >= 4) {
        const quint16 type = r.U16();
        const quint16 size = r.U16();
        const QByteArrayView data = r.Bytes(size);
        // A record that runs past the end stops the reading; what earlier records gave is kept.
        if (!r.Ok())
            break;
        // The text ends at the first NUL or, without one, at the end of the record: six bytes
        // "Help", NUL, "x" give "Help".
        const qsizetype nul = data.indexOf('\0');
        const QByteArrayView text = nul < 0 ? data : data.first(nul);
        if (type == kSystemTitle)
            m_title = HlpCodec::DecodeAnsi(text);
        else if (type == kSystemContentsFile)
            m_contentsFileName = HlpCodec::DecodeAnsi(text);
    }
}

// The pair |PhrIndex and |PhrImage is taken before |Phrases, and counts only when both are there.
// With neither form loaded stays true, as a file need not have phrases. Needs m_minor from
// ReadSystem to know whether the classic table is compressed.
void CHlpFile::ReadPhrases()
{
    bool loaded = true;
    if (m_files.Contains(kPhrIndexFile) && m_files.Contains(kPhrImageFile))
        loaded = m_phrases.LoadHall(m_files.File(kPhrIndexFile), m_files.File(kPhrImageFile));
    else if (m_files.Contains(kPhrasesFile))
        loaded = m_phrases.LoadClassic(m_files.File(kPhrasesFile),
                                       m_minor >= kFirstMinorWithLz77Phrases);
    if (!loaded || m_phrases.Damaged())
        AddProblem(QStringLiteral("The phrase table is damaged; some text cannot be read."));
}

void CHlpFile::ListTopics()
{
    // Comes first so that a first line of text stands in only where no stored title was found.
    ReadTopicTitles();
    // A topic without a title is listed by its first line, as its reader sees it first.
    constexpr qsizetype kLongestTitle = 80;
    for (TopicEntry& topic : m_topicList) {
        // Topics whose text is lost have no first line to take, so they stay as they are.
        if (!topic.title.isEmpty() || topic.textTopic < 0)
            continue;
        const QStringList lines = m_topics.Text(topic.textTopic).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QString first = line.simplified();
            if (first.isEmpty())
                continue;
            // A line over the limit is cut to 79 characters plus an ellipsis, so a title has at
            // most 80; trimming avoids a blank before the ellipsis.
            topic.title = first.size() > kLongestTitle
                              ? first.left(kLongestTitle - 1).trimmed() + QChar(0x2026)
                              : first;
            break;
        }
    }
}

void CHlpFile::ReadTopicTitles()
{
    const auto& topics = m_topics.Topics();
    m_topicList.reserve(topics.size());
    // At this point the index in m_topicList equals the index in m_topics. The callback below
    // relies on that, and textTopic keeps the link once lost topics are sorted in.
    for (size_t i = 0; i < topics.size(); ++i)
        m_topicList.push_back({topics[i].offset, topics[i].title, static_cast<int>(i)});
    if (!m_files.Contains(kTitleTreeFile))
        return;

    // The titles of |TTLBTREE name the topics by offset; titles past what |TOPIC gave up
    // are kept as topics whose text is lost.
    const quint32 lastRead = m_topicList.empty() ? 0 : m_topicList.back().offset;
    // Gathered apart and added after the walk: inserting them during it would shift the indexes
    // that TopicAt's results are used with.
    std::vector<TopicEntry> lost;
    // Marks topics already named by the tree, so the first entry for a topic wins. An empty title
    // counts as that entry too, but leaves the title from |TOPIC in place.
    std::vector<bool> titled(m_topicList.size(), false);
    const bool intact =
        CHlpBTree::ForEachLeafEntry(m_files.File(kTitleTreeFile), [&](CByteReader& page) {
            const quint32 offset = page.U32();
            const QString title = HlpCodec::DecodeAnsi(page.StringZ());
            if (!page.Ok())
                return false;
            const int at = m_topics.TopicAt(offset);
            // Offsets past the last topic read count as lost only if |TOPIC is damaged or gave no
            // topics. With damage and the last topic read at 500, a title at 900 becomes a topic
            // of its own without text; in an undamaged file it goes to the topic TopicAt finds.
            const bool beyond = m_topicList.empty() || (m_topics.Damaged() && offset > lastRead);
            if (at < 0 || beyond) {
                lost.push_back({offset, title, -1});
            } else if (!titled[static_cast<size_t>(at)]) {
                titled[static_cast<size_t>(at)] = true;
                if (!title.isEmpty())
                    m_topicList[static_cast<size_t>(at)].title = title;
            }
            return true;
        });
    if (!intact)
        AddProblem(QStringLiteral("The list of topic titles is damaged."));
    if (lost.empty())
        return;
    m_topicList.insert(m_topicList.end(), lost.begin(), lost.end());
    // TopicForOffset searches this list by halves, so it must be in offset order again after the
    // append.
    std::stable_sort(m_topicList.begin(), m_topicList.end(),
                     [](const TopicEntry& a, const TopicEntry& b) { return a.offset < b.offset; });
}

void CHlpFile::ReadKeywords()
{
    ReadKeywordTable(kKeywordTreeFile, kKeywordDataFile, &m_keywords);
    ReadKeywordTable(kAKeywordTreeFile, kAKeywordDataFile, &m_aKeywords);
}

void CHlpFile::ReadKeywordTable(const QByteArray& treeFile, const QByteArray& dataFile,
                                std::vector<Keyword>* keywords)
{
    if (!m_files.Contains(treeFile))
        return;
    const QByteArrayView data = m_files.File(dataFile);
    bool dataDamaged = false;
    const bool intact = CHlpBTree::ForEachLeafEntry(m_files.File(treeFile), [&](CByteReader& page) {
        Keyword keyword;
        keyword.text = HlpCodec::DecodeAnsi(page.StringZ());
        const qint16 count = page.I16();
        const qint32 dataOffset = page.I32();
        if (!page.Ok())
            return false;
        CByteReader r(data);
        if (count < 0 || dataOffset < 0 || !r.Seek(dataOffset)) {
            dataDamaged = true;
        } else {
            for (int i = 0; i < count; ++i) {
                const quint32 offset = r.U32();
                if (!r.Ok()) {
                    dataDamaged = true;
                    break;
                }
                keyword.offsets.append(offset);
            }
        }
        keywords->push_back(std::move(keyword));
        return true;
    });
    if (!intact || dataDamaged)
        AddProblem(QStringLiteral("The keyword index is damaged."));
}

// Maps the hash of each context name to a topic offset. The offset is kept rather than a topic
// number, and TopicForHash resolves it on each lookup.
void CHlpFile::ReadContexts()
{
    if (!m_files.Contains(kContextFile))
        return;
    const bool intact =
        CHlpBTree::ForEachLeafEntry(m_files.File(kContextFile), [&](CByteReader& page) {
            const quint32 hash = page.U32();
            const quint32 offset = page.U32();
            if (!page.Ok())
                return false;
            m_contexts.emplace(hash, offset);
            return true;
        });
    if (!intact)
        AddProblem(QStringLiteral("The list of topic names is damaged."));
}

// Can be called again, as it starts from an empty list. The bytes are those of a contents file, or
// empty to list the topics.
void CHlpFile::BuildContents(QByteArrayView contentsFile)
{
    m_contents.clear();
    if (!contentsFile.isEmpty()) {
        CHlpContentsFile cnt;
        cnt.Parse(contentsFile);
        // A std::function rather than a plain lambda, because it calls itself by name for the
        // children.
        const std::function<HelpContentsNode(const CHlpContentsFile::Entry&)> convert =
            [&](const CHlpContentsFile::Entry& entry) {
                HelpContentsNode node;
                node.title = entry.title;
                // A heading keeps the node's default topic; a context that is not in the file
                // gives -1.
                if (!entry.context.isEmpty())
                    node.topic = TopicForContext(entry.context);
                for (const auto& child : entry.children)
                    node.children.push_back(convert(child));
                return node;
            };
        for (const auto& entry : cnt.Entries())
            m_contents.push_back(convert(entry));
        // A contents file that yields no entries falls through to the list of topics, so the
        // contents are empty only if there are no topics.
        if (!m_contents.empty())
            return;
    }
    // Without a contents file the topics themselves, in order, are the contents.
    for (int i = 0; i < TopicCount(); ++i)
        m_contents.push_back({TopicTitle(i), i, {}});
}

QStringList CHlpFile::Keywords() const
{
    QStringList keywords;
    keywords.reserve(static_cast<qsizetype>(m_keywords.size()));
    for (const Keyword& keyword : m_keywords)
        keywords.append(keyword.text);
    return keywords;
}

QList<int> CHlpFile::TopicsForKeyword(const QString& keyword) const
{
    return TopicsOf(m_keywords, {keyword});
}

QList<int> CHlpFile::TopicsOf(const std::vector<Keyword>& table, const QStringList& wanted) const
{
    QList<int> topics;
    for (const Keyword& entry : table) {
        if (std::none_of(wanted.begin(), wanted.end(),
                         [&](const QString& keyword) { return SameKeyword(entry.text, keyword); }))
            continue;
        for (const quint32 offset : entry.offsets) {
            const int topic = TopicForOffset(offset);
            if (topic >= 0 && !topics.contains(topic))
                topics.append(topic);
        }
    }
    return topics;
}

QList<int> CHlpFile::TopicsForKeywordLink(bool associative, const QStringList& keywords) const
{
    QList<int> topics = TopicsOf(associative ? m_aKeywords : m_keywords, keywords);
    // Listed by title, as a list of related topics reads.
    std::stable_sort(topics.begin(), topics.end(), [this](int a, int b) {
        return TopicTitle(a).compare(TopicTitle(b), Qt::CaseInsensitive) < 0;
    });
    return topics;
}

// Gives an empty string for a number out of range, but "(untitled)" for a real topic without a
// title, so callers can tell the two apart.
QString CHlpFile::TopicTitle(int topic) const
{
    if (topic < 0 || topic >= TopicCount())
        return {};
    const QString& title = m_topicList[static_cast<size_t>(topic)].title;
    return title.isEmpty() ? QStringLiteral("(untitled)") : title;
}

QString CHlpFile::TopicText(int topic) const
{
    if (topic < 0 || topic >= TopicCount())
        return {};
    return m_topics.Text(m_topicList[static_cast<size_t>(topic)].textTopic);
}

QString CHlpFile::TopicHtml(int topic) const
{
    if (topic < 0 || topic >= TopicCount())
        return {};
    const int textTopic = m_topicList[static_cast<size_t>(topic)].textTopic;
    if (textTopic < 0)
        return QStringLiteral("<p>The text of this topic cannot be read.</p>");
    // Link targets in the text are hashes or offsets; the callback turns them into the topic
    // numbers used here, which can differ from those of m_topics once lost topics are sorted in.
    return m_topics.Html(textTopic, [this](bool byHash, quint32 value) {
        return byHash ? TopicForHash(value) : TopicForOffset(value);
    });
}

// Finds the topics whose title and text together contain every word, in any order and ignoring
// case. Words match as parts too, so "print" also finds "Printer". Without words the result is
// empty.
QList<int> CHlpFile::SearchText(const QString& words) const
{
    const QStringList wanted =
        words.toCaseFolded().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    // The texts are read once, on the first search.
    if (m_searchTexts.size() != TopicCount()) {
        // The number of stored texts tells whether they are ready. Title and text are joined by a
        // line break so that a word cannot match across the two.
        m_searchTexts.clear();
        m_searchTexts.reserve(TopicCount());
        for (int topic = 0; topic < TopicCount(); ++topic)
            m_searchTexts.append((TopicTitle(topic) + QLatin1Char('\n') + TopicText(topic))
                                     .toCaseFolded()
                                     .simplified());
    }
    QList<int> found;
    for (int topic = 0; topic < TopicCount(); ++topic) {
        const QString& text = m_searchTexts[topic];
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&text](const QString& word) { return text.contains(word); }))
            found.append(topic);
    }
    return found;
}

// The file stores hashes of context names, not the names, so the name is encoded to ANSI bytes and
// hashed before the lookup.
int CHlpFile::TopicForContext(const QString& context) const
{
    return TopicForHash(HlpCodec::ContextHash(HlpCodec::EncodeAnsi(context)));
}

int CHlpFile::TopicForHash(quint32 hash) const
{
    const auto it = m_contexts.find(hash);
    return it == m_contexts.end() ? -1 : TopicForOffset(it->second);
}

// Finds the topic that holds the offset: the last one that starts at or before it. With topics at
// 12, 200 and 500, offset 350 makes upper_bound stop at index 2, and the result is 1. Offset 5
// lies before the first topic and gives -1, as does an empty list; offsets past 500 give the last
// topic. Relies on m_topicList being sorted by offset.
int CHlpFile::TopicForOffset(quint32 offset) const
{
    const auto after = std::upper_bound(
        m_topicList.begin(), m_topicList.end(), offset,
        [](quint32 value, const TopicEntry& topic) { return value < topic.offset; });
    if (after == m_topicList.begin())
        return -1;
    return static_cast<int>(after - m_topicList.begin()) - 1;
}

namespace
{
HlpItem LinkEndItem()
{
    HlpItem item;
    item.kind = HlpItem::LinkEnd;
    return item;
}
} // namespace

// Decodes a picture on first use and keeps it. damaged is set to true when needed but never reset,
// so the caller has to initialise it.
HlpPicture CHlpFile::Picture(int number, bool* damaged) const
{
    auto it = m_pictures.find(number);
    if (it == m_pictures.end()) {
        // Help compiler 3.0 names the pictures without the bar.
        const QByteArray name = "|bm" + QByteArray::number(number);
        const QByteArray old = name.mid(1);
        bool bad = false;
        HlpPicture picture;
        if (m_files.Contains(name) || m_files.Contains(old))
            picture = Resolved(
                CHlpPicture::Decode(m_files.File(m_files.Contains(name) ? name : old), &bad));
        // The result is kept even when the picture is missing or bad, so decoding is not tried
        // again; the stored flag lets later calls report the damage as well.
        it = m_pictures.emplace(number, std::make_pair(std::move(picture), bad)).first;
    }
    if (damaged && it->second.second)
        *damaged = true;
    return it->second.first;
}

HlpPicture CHlpFile::Resolved(HlpPicture picture) const
{
    for (HlpHotspot& hotspot : picture.hotspots) {
        // A picture's macro hotspot is followed as a text's is: only the lists of topics.
        if (hotspot.kind == HlpHotspot::Macro) {
            if (const std::optional<HlpCodec::KeywordLink> link =
                    HlpCodec::ParseKeywordLink(hotspot.macro))
                hotspot.link = KeywordLinkUrl(*link);
            continue;
        }
        const int topic =
            hotspot.kind == HlpHotspot::Other ? -1 : TopicForHash(hotspot.contextHash);
        if (topic >= 0)
            hotspot.link = QStringLiteral("%1:%2")
                               .arg(hotspot.kind == HlpHotspot::Popup ? QLatin1String("popup")
                                                                      : QLatin1String("topic"))
                               .arg(topic);
    }
    return picture;
}

HlpTopicContent CHlpFile::TopicContent(int topic) const
{
    HlpTopicContent content;
    content.fonts = m_fonts.Fonts();
    if (topic < 0 || topic >= TopicCount())
        return content;
    const int textTopic = m_topicList[static_cast<size_t>(topic)].textTopic;
    if (textTopic < 0) {
        content.damaged = true;
        return content;
    }
    bool damaged = false;
    int font = -1;
    bool inLink = false;
    auto charset = [&content](int f) {
        return f >= 0 && f < int(content.fonts.size()) ? content.fonts[size_t(f)].charset
                                                       : HlpFont::Charset::Ansi;
    };
    for (const CHlpTopicFile::Piece& piece : m_topics.Pieces(textTopic, &damaged)) {
        using Piece = CHlpTopicFile::Piece;
        HlpItem item;
        switch (piece.kind) {
        case Piece::Text:
            item.kind = HlpItem::Text;
            item.text = HlpCodec::DecodeText(piece.text, charset(font));
            item.font = font;
            break;
        case Piece::LineBreak:
            item.kind = HlpItem::LineBreak;
            break;
        case Piece::ParagraphEnd:
            item.kind = HlpItem::ParagraphEnd;
            break;
        case Piece::Tab:
            item.kind = HlpItem::Tab;
            break;
        case Piece::Font:
            font = piece.value;
            continue;
        case Piece::ParagraphBegin:
            item.kind = HlpItem::Paragraph;
            item.format = piece.format;
            break;
        case Piece::TableBegin:
            item.kind = HlpItem::TableBegin;
            item.columns = piece.columns;
            item.value = piece.value;
            break;
        case Piece::CellBegin:
            item.kind = HlpItem::Cell;
            item.value = piece.value;
            break;
        case Piece::TableEnd:
            item.kind = HlpItem::TableEnd;
            break;
        case Piece::Picture: {
            bool bad = false;
            HlpPicture picture = piece.value >= 0 ? Picture(piece.value, &bad)
                                                  : Resolved(CHlpPicture::Decode(piece.text, &bad));
            damaged = damaged || bad;
            item.kind = HlpItem::Picture;
            if (!picture.IsNull()) {
                item.value = int(content.pictures.size());
                content.pictures.push_back(std::move(picture));
            }
            break;
        }
        case Piece::JumpByHash:
        case Piece::JumpByOffset: {
            if (inLink) {
                content.items.push_back(LinkEndItem());
                inLink = false;
            }
            const int target = piece.kind == Piece::JumpByHash ? TopicForHash(piece.target)
                                                               : TopicForOffset(piece.target);
            if (target < 0)
                continue;
            item.kind = HlpItem::LinkBegin;
            item.link = QStringLiteral("%1:%2")
                            .arg(piece.popup ? QLatin1String("popup") : QLatin1String("topic"))
                            .arg(target);
            inLink = true;
            break;
        }
        case Piece::Macro: {
            if (inLink) {
                content.items.push_back(LinkEndItem());
                inLink = false;
            }
            // Of the macros only the lists of topics by keyword are followed.
            const std::optional<HlpCodec::KeywordLink> link =
                HlpCodec::ParseKeywordLink(piece.text);
            if (!link)
                continue;
            item.kind = HlpItem::LinkBegin;
            item.link = KeywordLinkUrl(*link);
            inLink = true;
            break;
        }
        case Piece::JumpEnd:
            if (!inLink)
                continue;
            item.kind = HlpItem::LinkEnd;
            inLink = false;
            break;
        case Piece::CellEnd:
        case Piece::RowEnd:
            continue; // the cells say where they are
        }
        content.items.push_back(std::move(item));
    }
    if (inLink)
        content.items.push_back(LinkEndItem());
    content.damaged = damaged;
    return content;
}
