/*
 * Turns the indexes that javadoc writes into a list of entries, each with a label, a keyword to
 * look it up by, a title and a url relative to the javadoc folder. ParseSearchIndex reads the JSON
 * scripts of newer javadoc and builds most urls from package, type and label; for types and
 * members it needs the map that PackageModules makes from the package script, so that one is read
 * first. ParseIndexPage and ParseClassList read HTML pages instead, walking their links with
 * NextAnchor and cleaning them with ResolveLink. Items that lack what an entry needs are skipped,
 * and duplicates are kept.
 */
#include "CJavadocIndex.h"

#include "HtmlText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace
{

// The pages are decoded text, valid UTF-16; without this each match would check the whole
// page again, which makes a walk over its links take time in the square of its size.
constexpr QRegularExpression::MatchOptions kNoSubjectCheck =
    QRegularExpression::DontCheckSubjectStringMatchOption;

// Stands for the package of types that have none. It is handled like an empty package: no folder
// in the url and no package name in the entry.
const QString kUnnamedPackage = QStringLiteral("<Unnamed>");

QJsonArray ScriptArray(QByteArrayView script)
{
    // "typeSearchIndex = [...];updateSearchResults();": the array between the brackets.
    const qsizetype open = script.indexOf('[');
    const qsizetype close = script.lastIndexOf(']');
    // Also covers a missing closing bracket, where close is -1. Text that is not valid JSON gives
    // an empty array too, so callers simply find no items.
    if (open < 0 || close <= open)
        return {};
    const QJsonDocument doc =
        QJsonDocument::fromJson(script.sliced(open, close - open + 1).toByteArray());
    return doc.isArray() ? doc.array() : QJsonArray();
}

QString PackagePath(const QString& package)
{
    // Works on a copy, because replace changes the string it is called on.
    return QString(package).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// A link of an index page, relative to the javadoc folder, in its cleaned form.
QString ResolveLink(const QString& pageFolder, const QString& href)
{
    // The page's folder is put directly before the link, so it must be empty or end in a slash.
    // With "index-files/", the link "../demo/Counter.html#add(int)" becomes
    // "demo/Counter.html#add(int)". An empty result means the link is of no use to an index: it
    // leads to another site, runs a script or leaves the javadoc folder.
    if (href.isEmpty() || href.contains(QLatin1String("://")) ||
        href.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive))
        return {};
    // The fragment is taken off before the path is cleaned, so that slashes and dots in an anchor
    // are not treated as folders.
    const qsizetype hash = href.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? href : href.left(hash);
    const QString fragment = hash < 0 ? QString() : href.mid(hash);
    QString cleaned = QDir::cleanPath(pageFolder + path);
    if (cleaned.startsWith(QLatin1String("../")) || cleaned == QLatin1String("..") ||
        cleaned == QLatin1String("."))
        return {};
    if (cleaned.startsWith(QLatin1String("./")))
        cleaned = cleaned.mid(2);
    return cleaned + fragment;
}

// "demo/util/Counter.html" -> "demo.util".
QString PackageFromPath(const QString& url)
{
    const QString path = url.section(QLatin1Char('#'), 0, 0);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A page directly in the javadoc folder has no package.
    if (slash <= 0)
        return {};
    return path.left(slash).replace(QLatin1Char('/'), QLatin1Char('.'));
}

// The simple name of the type a page documents: "demo/Outer.Inner.html#x" -> "Inner".
QString PageTypeName(const QString& url)
{
    QString file = url.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('/'), -1);
    if (file.endsWith(QLatin1String(".html")))
        file.chop(5);
    return file.section(QLatin1Char('.'), -1);
}

// A constructor is named after its type; the search indexes also mark it "<init>".
bool IsConstructor(const QString& name, const QString& typeName, const QString& anchor)
{
    // The anchor may hold "<init>" as it is or percent-encoded. The name is compared with the last
    // part of the type, so "Inner" matches "Outer.Inner"; an empty name matches nothing.
    return anchor.startsWith(QLatin1String("<init>")) ||
           anchor.startsWith(QLatin1String("%3Cinit%3E"), Qt::CaseInsensitive) ||
           (!name.isEmpty() && name == typeName.section(QLatin1Char('.'), -1));
}

// The end stays at -1 when no link was found. Callers test that and not the text, which can be
// empty for a link around an image.
struct Anchor {
    QString href;
    QString title;
    QString text;
    qsizetype end = -1; // after "</a>"
};

// The next <a href=...>...</a> in html at or after from, ending before limit.
Anchor NextAnchor(const QString& html, qsizetype from, qsizetype limit)
{
    static const QRegularExpression start(QStringLiteral("<a\\s[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    Anchor anchor;
    qsizetype pos = from;
    while (pos < limit) {
        const QRegularExpressionMatch m =
            start.match(html, pos, QRegularExpression::NormalMatch, kNoSubjectCheck);
        if (!m.hasMatch() || m.capturedStart() >= limit)
            return anchor;
        // The view leaves out the angle brackets of the tag.
        const QStringView tag =
            QStringView(html).mid(m.capturedStart() + 1, m.capturedLength() - 2);
        const QString href = HtmlText::Attribute(tag, u"href");
        pos = m.capturedEnd();
        // Only a null href is passed over, as for a tag that just names a place. An empty one is
        // returned, and ResolveLink refuses it.
        if (href.isNull())
            continue;
        const qsizetype close = html.indexOf(QLatin1String("</a"), pos, Qt::CaseInsensitive);
        // This is the first closing tag after the link's start, so a later link could not close
        // before limit either and the search can end.
        if (close < 0 || close > limit)
            return anchor;
        anchor.href = href;
        anchor.title = HtmlText::Attribute(tag, u"title");
        anchor.text = HtmlText::InlineText(QStringView(html).mid(pos, close - pos));
        const qsizetype gt = html.indexOf(QLatin1Char('>'), close);
        anchor.end = gt < 0 ? limit : gt + 1;
        return anchor;
    }
    return anchor;
}

} // namespace

// The parameters go first, because their types may contain dots: "Counter.add(java.lang.String)"
// gives "add", not "String)". A name that ends in a dot is left whole, and a label that starts
// with a parenthesis gives an empty keyword.
QString CJavadocIndex::KeywordOf(const QString& label)
{
    QString name = label.section(QLatin1Char('('), 0, 0).trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot + 1 < name.size())
        name = name.mid(dot + 1);
    return name;
}

// Maps a package's name to its module. Packages without a module are left out, so a lookup gives
// an empty string and the url gets no module folder.
QHash<QString, QString> CJavadocIndex::PackageModules(QByteArrayView packageIndexScript)
{
    QHash<QString, QString> modules;
    const QJsonArray items = ScriptArray(packageIndexScript);
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString module = item.value(QLatin1String("m")).toString();
        if (!module.isEmpty())
            modules.insert(item.value(QLatin1String("l")).toString(), module);
    }
    return modules;
}

// All items of a script have the same kind, which the caller states, because the items do not tell
// it themselves. Inside the switch, continue drops the item and break keeps it.
std::vector<CJavadocIndex::Entry>
CJavadocIndex::ParseSearchIndex(QByteArrayView script, Kind kind,
                                const QHash<QString, QString>& packageModules)
{
    std::vector<Entry> entries;
    const QJsonArray items = ScriptArray(script);
    entries.reserve(static_cast<size_t>(items.size()));
    for (const QJsonValue& value : items) {
        if (!value.isObject())
            continue;
        const QJsonObject item = value.toObject();
        // A field that is missing or not a string reads as empty.
        auto field = [&item](const char* name) {
            return item.value(QLatin1String(name)).toString();
        };
        const QString label = field("l");
        if (label.isEmpty())
            continue;
        const QString package = field("p");
        // JDK 9 and 10 name the anchor "url", later ones "u".
        const QString link = item.contains(QLatin1String("u")) ? field("u") : field("url");
        QString module = field("m");
        // Types and members may name only their package, so their module is looked up there.
        // Package "java.util" in module "java.base" makes the prefix "java.base/" and, for the
        // type HashMap, the url "java.base/java/util/HashMap.html".
        if (module.isEmpty() && (kind == Kind::Type || kind == Kind::Member))
            module = packageModules.value(package);
        const QString prefix = module.isEmpty() ? QString() : module + QLatin1Char('/');
        const bool unnamed = package.isEmpty() || package == kUnnamedPackage;

        Entry entry;
        entry.kind = kind;
        entry.label = label;
        entry.keyword = KeywordOf(label);
        switch (kind) {
        case Kind::Module:
            entry.url = label + QLatin1String("/module-summary.html");
            break;
        case Kind::Package:
            if (!link.isEmpty())
                continue; // "All Packages", a page of lists
            // The whole name is the keyword; KeywordOf would have left only "util" of "demo.util".
            entry.keyword = label;
            entry.packageName = label;
            entry.url = prefix + PackagePath(label) + QLatin1String("/package-summary.html");
            break;
        case Kind::Type:
            // A type in the unnamed package can still have a link, as long as its package field
            // holds the unnamed marker and is not empty.
            if (!link.isEmpty() && package.isEmpty())
                continue; // "All Classes and Interfaces"
            entry.packageName = unnamed ? QString() : package;
            entry.context = entry.packageName;
            // For a type the link is the whole url, while for a member it is only the anchor
            // within the type's page.
            entry.url = !link.isEmpty() ? link
                        : unnamed       ? prefix + label + QLatin1String(".html")
                                        : prefix + PackagePath(package) + QLatin1Char('/') + label +
                                        QLatin1String(".html");
            break;
        case Kind::Member: {
            const QString type = field("c");
            if (type.isEmpty())
                continue;
            entry.packageName = unnamed ? QString() : package;
            entry.context = unnamed ? type : package + QLatin1Char('.') + type;
            // Package "demo.util", type "Counter" and label "add(int)" give
            // "demo/util/Counter.html#add(int)". A link is preferred to the label because an
            // anchor can spell the parameter types in full where the label shortens them.
            entry.url = (unnamed ? prefix : prefix + PackagePath(package) + QLatin1Char('/')) +
                        type + QLatin1String(".html#") + (link.isEmpty() ? label : link);
            // Constructors are found by their signatures ("HashMap(int)"), so that the
            // type's own name leads to the type.
            if (IsConstructor(entry.keyword, type, link))
                entry.keyword = label;
            break;
        }
        case Kind::Tag:
            if (link.isEmpty())
                continue;
            // Tags may be names with dots, such as "java.io.tmpdir", and are looked up whole.
            entry.keyword = label;
            entry.context = field("h");
            entry.url = link;
            break;
        }
        if (entry.keyword.isEmpty())
            continue;
        switch (kind) {
        case Kind::Module:
            entry.title = QStringLiteral("module %1").arg(label);
            break;
        case Kind::Package:
            entry.title = QStringLiteral("package %1").arg(label);
            break;
        default:
            // Both values go into one arg call, so a "%1" or "%2" within a label is not replaced
            // in turn.
            entry.title = entry.context.isEmpty()
                              ? label
                              : QStringLiteral("%1 in %2").arg(label, entry.context);
            break;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Each <dt> gives at most one entry: its first link is the name, and the text after the link up to
// the end of the term is the description.
std::vector<CJavadocIndex::Entry> CJavadocIndex::ParseIndexPage(QByteArrayView html,
                                                                const QString& pageFolder)
{
    std::vector<Entry> entries;
    const QString page = HtmlText::Decode(html);
    static const QRegularExpression termStart(QStringLiteral("<dt[\\s>]"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Old pages may leave out "</dt>", so a term also ends at the next <dt> or <dd> or at the end
    // of the list.
    static const QRegularExpression termEnd(QStringLiteral("</dt\\s*>|<dd[\\s>]|<dt[\\s>]|</dl"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype pos = 0;
    while (true) {
        const QRegularExpressionMatch term =
            termStart.match(page, pos, QRegularExpression::NormalMatch, kNoSubjectCheck);
        if (!term.hasMatch())
            break;
        const qsizetype start = term.capturedEnd();
        const QRegularExpressionMatch stop =
            termEnd.match(page, start, QRegularExpression::NormalMatch, kNoSubjectCheck);
        const qsizetype end = stop.hasMatch() ? stop.capturedStart() : page.size();
        // When the term was ended by the next <dt>, the search goes on at that tag and finds it as
        // the next term. It is past this term's own tag in any case, so the loop moves forward.
        pos = std::max(end, start);

        const Anchor anchor = NextAnchor(page, start, end);
        if (anchor.end < 0 || anchor.text.isEmpty())
            continue;
        Entry entry;
        entry.url = ResolveLink(pageFolder, anchor.href);
        if (entry.url.isEmpty())
            continue;
        entry.label = anchor.text;
        entry.keyword = KeywordOf(anchor.text);
        QString description =
            HtmlText::InlineText(QStringView(page).mid(anchor.end, end - anchor.end));
        // "add(int)" followed by "- Method in class demo.Counter" gets the title "add(int) -
        // Method in class demo.Counter".
        if (description.startsWith(QLatin1Char('-')))
            description = description.mid(1).trimmed();
        entry.context = description;
        entry.title = description.isEmpty()
                          ? entry.label
                          : QStringLiteral("%1 - %2").arg(entry.label, description);
        const QString path = entry.url.section(QLatin1Char('#'), 0, 0);
        // The url alone decides the kind: one with a fragment is a member, a package summary is a
        // package, and what remains counts as a type.
        if (entry.url.contains(QLatin1Char('#'))) {
            entry.kind = Kind::Member;
            entry.packageName = PackageFromPath(entry.url);
            // The description tells constructors only in English pages; the anchor and the type's
            // name also find them in other languages. As in ParseSearchIndex, they keep their
            // signature as keyword.
            if (description.startsWith(QLatin1String("Constructor")) ||
                IsConstructor(entry.keyword, PageTypeName(entry.url),
                              entry.url.section(QLatin1Char('#'), 1)))
                entry.keyword = entry.label;
        } else if (path.endsWith(QLatin1String("package-summary.html"))) {
            entry.kind = Kind::Package;
            entry.keyword = anchor.text;
            entry.packageName = anchor.text;
        } else {
            entry.kind = Kind::Type;
            entry.packageName = PackageFromPath(entry.url);
        }
        if (!entry.keyword.isEmpty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<CJavadocIndex::Entry> CJavadocIndex::ParseClassList(QByteArrayView html,
                                                                const QString& pageFolder)
{
    std::vector<Entry> entries;
    const QString page = HtmlText::Decode(html);
    qsizetype pos = 0;
    while (pos < page.size()) {
        const Anchor anchor = NextAnchor(page, pos, page.size());
        if (anchor.end < 0)
            break;
        // Moved on before any of the checks below, since a skipped link would otherwise be found
        // again without end.
        pos = anchor.end;
        const QString url = ResolveLink(pageFolder, anchor.href);
        // Class pages have titles such as "class in demo"; without titles (old pages) a
        // class page is one in a package folder whose name, unlike javadoc's own pages,
        // has no '-'.
        const QString file = url.section(QLatin1Char('/'), -1);
        // A link with a title that lacks " in " is refused whatever its path, and one without a
        // title needs a folder in its path.
        const bool typePage = anchor.title.contains(QLatin1String(" in "))
                                  ? !file.contains(QLatin1Char('-'))
                                  : anchor.title.isEmpty() && url.contains(QLatin1Char('/')) &&
                                        !file.contains(QLatin1Char('-'));
        // A fragment leads to a place within a page, not to a type's page as a whole.
        if (url.isEmpty() || url.contains(QLatin1Char('#')) || anchor.text.isEmpty() ||
            !url.endsWith(QLatin1String(".html")) || !typePage)
            continue;
        Entry entry;
        entry.kind = Kind::Type;
        entry.label = anchor.text;
        entry.keyword = KeywordOf(anchor.text);
        entry.url = url;
        // title="class in demo.util"; old pages have no title, their path tells the package.
        const qsizetype in = anchor.title.lastIndexOf(QLatin1String(" in "));
        // The 4 is the length of " in ": "class in demo.util" gives "demo.util". Without a title,
        // "demo/util/Counter.html" gives the same package.
        entry.packageName = in >= 0 ? anchor.title.mid(in + 4).trimmed() : PackageFromPath(url);
        entry.context = entry.packageName;
        entry.title = entry.packageName.isEmpty()
                          ? entry.label
                          : QStringLiteral("%1 in %2").arg(entry.label, entry.packageName);
        entries.push_back(std::move(entry));
    }
    return entries;
}
