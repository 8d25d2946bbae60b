// The javadoc readers on arbitrary bytes: as a search index of each kind, as an index page,
// as a class list, as a page whose first line names an anchor (its text and the page the
// viewer shows), and the lookup of words made from the index and the first line.

#include "help/CJavadocIndex.h"
#include "help/CJavadocSource.h"
#include "help/HtmlText.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Kind = CJavadocIndex::Kind;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    std::vector<CJavadocIndex::Entry> entries;
    const QHash<QString, QString> modules = CJavadocIndex::PackageModules(bytes);
    for (const Kind kind : {Kind::Module, Kind::Package, Kind::Type, Kind::Member, Kind::Tag}) {
        for (auto& entry : CJavadocIndex::ParseSearchIndex(bytes, kind, modules))
            entries.push_back(std::move(entry));
    }
    for (auto& entry : CJavadocIndex::ParseIndexPage(bytes, QStringLiteral("index-files/")))
        entries.push_back(std::move(entry));
    for (auto& entry : CJavadocIndex::ParseClassList(bytes, QString()))
        entries.push_back(std::move(entry));

    // The pages are never read here: the folder does not exist.
    const CJavadocSource source(QStringLiteral("/nonexistent-javadoc-folder"), QString(),
                                std::move(entries));
    for (const QString& keyword : source.Keywords()) {
        for (const int topic : source.TopicsForKeyword(keyword)) {
            source.TopicTitle(topic);
            if (!QDir::cleanPath(source.TopicUrl(topic).toLocalFile())
                     .startsWith(QLatin1String("/nonexistent-javadoc-folder/")))
                __builtin_trap(); // a page outside the folder
        }
    }
    source.Contents();
    const QStringList keywords = source.Keywords();
    for (qsizetype i = 0; i < keywords.size() && i < 64; ++i) {
        const QString& keyword = keywords[i];
        for (const QString& word : {keyword, keyword + QLatin1String("<>"),
                                    keywords.front() + QLatin1Char('.') + keyword}) {
            for (const int topic : source.Lookup(word).topics) {
                if (topic < 0 || topic >= source.TopicCount())
                    __builtin_trap();
            }
        }
    }

    const qsizetype newline = bytes.indexOf('\n');
    const QString anchor = newline < 0 ? QString() : HtmlText::Decode(bytes.first(newline));
    HtmlText::PageText(HtmlText::Decode(bytes), anchor);
    HtmlText::ReadablePage(HtmlText::Decode(bytes));
    source.Lookup(anchor);
    return 0;
}
