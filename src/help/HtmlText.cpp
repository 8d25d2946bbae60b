/*
 * Turns the bytes of an HTML page into a string, and that string into plain text or a simplified
 * HTML page. NextTag is the scanner under both conversions: ToText and Rewrite go from tag to tag
 * and take whatever lies between two tags as text. PageText picks the range to convert from an
 * anchor or, failing that, from MainPart; ReadablePage takes MainPart's range. No document tree is
 * built: ranges are offsets into the one page string, and nesting is kept in counters and a stack
 * local to each call.
 */
#include "HtmlText.h"

#include "HlpCodec.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace HtmlText
{

namespace
{

// start stays -1 when no tag was found, and callers test that before using the rest. text is a
// view into the string given to NextTag, so that string must outlive the Tag.
struct Tag {
    qsizetype start = -1; // of '<'
    qsizetype end = -1;   // after '>'
    QString name;         // lower case, without '/'
    bool closing = false;
    QStringView text; // between '<' and '>'
};

// The next tag at or after from; comments and declarations are stepped over.
Tag NextTag(const QString& html, qsizetype from)
{
    Tag tag;
    qsizetype pos = from;
    while (true) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            return tag;
        // A comment is passed over whole, so markup inside it is not taken for tags. If it is
        // never closed, the scan reports no further tag.
        if (QStringView(html).mid(lt, 4) == u"<!--") {
            const qsizetype close = html.indexOf(QLatin1String("-->"), lt + 4);
            if (close < 0)
                return tag;
            pos = close + 3;
            continue;
        }
        const qsizetype gt = html.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0)
            return tag;
        qsizetype i = lt + 1;
        const bool closing = i < gt && html[i] == QLatin1Char('/');
        if (closing)
            ++i;
        const qsizetype nameStart = i;
        // The name ends at the first character that is no letter or digit, so "<br/>" gives "br"
        // and "<h2 class=x>" gives "h2".
        while (i < gt && (html[i].isLetterOrNumber()))
            ++i;
        if (i == nameStart) {
            pos = gt + 1; // "<!DOCTYPE", "<?xml", a stray '<'
            continue;
        }
        tag.start = lt;
        tag.end = gt + 1;
        // For <A HREF="x"> at offset 10, start is 10, end is 22, name is "a" and text is A
        // HREF="x". For an end tag, text keeps the leading '/'.
        tag.name = html.mid(nameStart, i - nameStart).toLower();
        tag.closing = closing;
        tag.text = QStringView(html).mid(lt + 1, gt - lt - 1);
        return tag;
    }
}

// Tags at which ToText begins a new line, whether they open or close. The comparison is exact, so
// name must be in lower case, as NextTag delivers it. Table cells are absent because ToText sets
// them side by side on one line.
bool IsBlock(const QString& name)
{
    static const QStringList blocks = {
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("br"),
        QStringLiteral("li"),      QStringLiteral("dt"),      QStringLiteral("dd"),
        QStringLiteral("tr"),      QStringLiteral("pre"),     QStringLiteral("section"),
        QStringLiteral("table"),   QStringLiteral("ul"),      QStringLiteral("ol"),
        QStringLiteral("dl"),      QStringLiteral("h1"),      QStringLiteral("h2"),
        QStringLiteral("h3"),      QStringLiteral("h4"),      QStringLiteral("h5"),
        QStringLiteral("h6"),      QStringLiteral("hr"),      QStringLiteral("blockquote"),
        QStringLiteral("main"),    QStringLiteral("header"),  QStringLiteral("footer"),
        QStringLiteral("caption"), QStringLiteral("summary"), QStringLiteral("details")};
    return blocks.contains(name);
}

// Elements that both ToText and Rewrite drop with all their content. Their end is found by
// searching for the end tag as text, not through NextTag, because a script may hold a '<' that
// starts no tag.
bool IsSkipped(const QString& name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") ||
           name == QLatin1String("noscript") || name == QLatin1String("nav");
}

// The text between two tags holds the comments that NextTag stepped over; one that is
// not closed runs to the end.
QString WithoutComments(QStringView raw)
{
    QString out;
    qsizetype pos = 0;
    while (pos < raw.size()) {
        const qsizetype open = raw.indexOf(u"<!--", pos);
        if (open < 0) {
            out += raw.mid(pos);
            break;
        }
        out += raw.mid(pos, open - pos);
        // Searching from behind the four characters of the opener matches NextTag; the two must
        // agree on where a comment ends, or comment text would show up on the page. "a<!--x-->b"
        // gives "ab".
        const qsizetype close = raw.indexOf(u"-->", open + 4);
        if (close < 0)
            break;
        pos = close + 3;
    }
    return out;
}

// The plain text of html[from, to).
QString ToText(const QString& html, qsizetype from, qsizetype to)
{
    QString out;
    // Depth of open pre elements; above 0, white space is copied as it stands.
    int pre = 0;
    qsizetype pos = from;
    auto appendText = [&](QStringView raw) {
        // Comments go before entities are decoded, so an escaped "&lt;!--" stays visible text
        // instead of opening a comment.
        const QString text = DecodeEntities(WithoutComments(raw));
        if (pre > 0) {
            out += text;
            return;
        }
        for (const QChar c : text) {
            if (c.isSpace()) {
                // The test looks at the output so far, not at this piece alone, so blanks also
                // collapse across tags: "a <b> c" gives "a c". No blank is written at the very
                // start or after a line break.
                if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')) &&
                    !out.endsWith(QLatin1Char('\n')))
                    out += QLatin1Char(' ');
            } else {
                out += c;
            }
        }
    };
    while (pos < to) {
        const Tag tag = NextTag(html, pos);
        // A tag beyond the range counts as none, and the remainder is the last piece of text.
        if (tag.start < 0 || tag.start >= to) {
            appendText(QStringView(html).mid(pos, to - pos));
            break;
        }
        appendText(QStringView(html).mid(pos, tag.start - pos));
        pos = tag.end;
        if (!tag.closing && IsSkipped(tag.name)) {
            // Skipped elements end at their own closing tag, nested or not.
            const QString close = QLatin1String("</") + tag.name;
            const qsizetype end = html.indexOf(close, pos, Qt::CaseInsensitive);
            pos = end < 0 ? to : std::min<qsizetype>(to, html.indexOf(QLatin1Char('>'), end) + 1);
            // When the end tag has no '>', indexOf gives -1 and the sum is 0, which would send the
            // scan back to the start of the page; it goes to the end of the range instead.
            if (pos <= 0)
                pos = to;
            continue;
        }
        if (tag.name == QLatin1String("pre"))
            pre += tag.closing ? (pre > 0 ? -1 : 0) : 1;
        // Opening and closing tags each add a break, so "<p>a</p><p>b</p>" gives "\na\n\nb\n",
        // which the tidying below reduces to "a\n\nb".
        if (IsBlock(tag.name)) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += QLatin1Char('\n');
        } else if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) {
            // A blank separates a cell from the one before it; the first cell of a row follows the
            // row's line break and needs none.
            if (!tag.closing && !out.endsWith(QLatin1Char('\n')))
                out += QLatin1Char(' ');
        }
    }
    // Tidy: no blanks at line ends, at most one empty line in a row.
    QStringList lines;
    for (QString line : out.split(QLatin1Char('\n'))) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace())
            --end;
        line.truncate(end);
        if (pre == 0) {
            qsizetype start = 0;
            while (start < line.size() && line[start] == QLatin1Char(' '))
                ++start;
            line.remove(0, start);
        }
        // Drops empty lines at the start and every repeat of an empty line; the loop below removes
        // the one that may remain at the end.
        if (line.isEmpty() && (lines.isEmpty() || lines.last().isEmpty()))
            continue;
        lines.append(line);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// The columns of a summary table from its class ("summary-table three-column-summary").
int SummaryColumns(const QString& cls)
{
    static const std::pair<const char*, int> kinds[] = {
        {"two-column-summary", 2}, {"three-column-summary", 3}, {"four-column-summary", 4}};
    for (const auto& [name, columns] : kinds) {
        if (cls.contains(QLatin1String(name)))
            return columns;
    }
    return 0;
}

// Matches whole class names, so "even-row-color" is not found in "even-row-color-x".
bool HasClass(const QString& classes, const char* name)
{
    return classes.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String(name));
}

// The part of a page the viewer shows, with the page's grid tables as HTML tables and the
// pieces that only work with scripts or style sheets left out.
QString Rewrite(const QString& html, qsizetype from, qsizetype to)
{
    // An element whose end tag is still to come. name is the source name that end tags are matched
    // against; role decides what is written when the element is closed.
    struct Open {
        QString name;
        enum Role { Plain, Table, Cell, Dropped } role = Plain;
        QString written; // the element written in its place, when it was renamed
    };
    std::vector<Open> open;
    struct Table {
        // A div is a direct child of the table exactly when open holds depth + 1 entries at its
        // start tag.
        size_t depth; // of its element in open
        int columns;
        // Cells begun so far; above 0, a row is open.
        int cell = 0;
    };
    std::vector<Table> tables;
    QString out;
    qsizetype pos = from;
    // Equals the number of Dropped entries in open, since everything that starts inside a dropped
    // element is marked Dropped too. Text is written only while it is 0.
    int dropped = 0; // depth inside elements left out
    while (pos < to) {
        const Tag tag = NextTag(html, pos);
        const qsizetype textEnd = tag.start < 0 || tag.start >= to ? to : tag.start;
        if (dropped == 0)
            out += WithoutComments(QStringView(html).mid(pos, textEnd - pos));
        if (textEnd == to)
            break;
        pos = tag.end;
        // Handled before the stack is touched, so these elements never get an entry in open.
        // Without a complete end tag, the rest of the range is dropped.
        if (!tag.closing && IsSkipped(tag.name)) {
            const QString close = QLatin1String("</") + tag.name;
            const qsizetype end = html.indexOf(close, pos, Qt::CaseInsensitive);
            const qsizetype gt = end < 0 ? -1 : html.indexOf(QLatin1Char('>'), end);
            pos = gt < 0 ? to : std::min<qsizetype>(to, gt + 1);
            continue;
        }
        static const QStringList voids = {QStringLiteral("br"),   QStringLiteral("hr"),
                                          QStringLiteral("img"),  QStringLiteral("meta"),
                                          QStringLiteral("link"), QStringLiteral("input"),
                                          QStringLiteral("wbr")};
        // Such elements have no end tag, so they must not stay on the stack and wait for one.
        const bool isVoid = tag.text.endsWith(QLatin1Char('/')) || voids.contains(tag.name);
        if (tag.closing) {
            // Close up to the matching element; a stray end tag is left out.
            auto it = std::find_if(open.rbegin(), open.rend(),
                                   [&](const Open& o) { return o.name == tag.name; });
            if (it == open.rend())
                continue;
            // Turns the reverse position into an index: with 4 entries and a match one below the
            // top, depth is 4 - 1 - 1 = 2, and entries 3 and 2 are popped. Elements left open
            // inside the matching one are closed with it, so "<div><p>a</div>" gives
            // "<div><p>a</p></div>".
            const size_t depth = open.size() - 1 - size_t(it - open.rbegin());
            while (open.size() > depth) {
                const Open top = open.back();
                open.pop_back();
                switch (top.role) {
                case Open::Dropped:
                    --dropped;
                    break;
                case Open::Table:
                    // A row is otherwise closed only by the first cell of the next row, so the
                    // last row is ended here.
                    if (tables.back().cell > 0)
                        out += QLatin1String("</tr>");
                    out += QLatin1String("</table>\n");
                    tables.pop_back();
                    break;
                case Open::Cell:
                    out += QLatin1String("</td>");
                    break;
                case Open::Plain:
                    if (dropped == 0)
                        out += QLatin1String("</") +
                               (top.written.isEmpty() ? top.name : top.written) + QLatin1Char('>');
                    break;
                }
            }
            continue;
        }
        const QString classes = Attribute(tag.text, u"class");
        Open element;
        element.name = tag.name;
        // This test must come first: inside a dropped element no later branch may write a tag or
        // start a table.
        if (dropped > 0 || tag.name == QLatin1String("button") || HasClass(classes, "table-tabs") ||
            HasClass(classes, "sub-nav") || HasClass(classes, "top-nav") ||
            HasClass(classes, "skip-nav")) {
            element.role = Open::Dropped;
            ++dropped;
        } else if (tag.name == QLatin1String("div") && HasClass(classes, "summary-table")) {
            element.role = Open::Table;
            out += QLatin1String("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                 "width=\"100%\">");
            // open.size() is the index the element gets when it is pushed below. At least one
            // column is needed because the cell count is taken modulo columns.
            tables.push_back({open.size(), std::max(1, SummaryColumns(classes))});
        } else if (tag.name == QLatin1String("div") && !tables.empty() &&
                   tables.back().depth + 1 == open.size()) {
            // A cell of the grid: rows are made of as many cells as the table has columns.
            Table& table = tables.back();
            element.role = Open::Cell;
            // With three columns, cells 0, 3 and 6 start rows, and cells 3 and 6 first close the
            // row before. A div deeper inside a cell fails the depth test above and is treated
            // like any other.
            if (table.cell % table.columns == 0) {
                if (table.cell > 0)
                    out += QLatin1String("</tr>");
                out += QLatin1String("<tr>");
            }
            ++table.cell;
            const bool header = HasClass(classes, "table-header");
            const bool even = HasClass(classes, "even-row-color");
            out += QStringLiteral("<td valign=\"top\"%1>")
                       .arg(header ? QStringLiteral(" bgcolor=\"#dee3e9\" style=\"font-weight: "
                                                    "bold\"")
                            : even ? QStringLiteral(" bgcolor=\"#f4f4f4\"")
                                   : QString());
        } else if ((tag.name == QLatin1String("ul") && classes.contains(QLatin1String("-list"))) ||
                   (tag.name == QLatin1String("li") && !open.empty() &&
                    open.back().written == QLatin1String("div"))) {
            // The pages' lists of sections and members are blocks one below the other; as
            // lists they would show bullets that a browser's style sheet hides.
            element.written = QStringLiteral("div");
            // A li comes here only directly inside an element written as a div, so the items of
            // ordinary lists keep their tag.
            out += QStringLiteral("<div>");
        } else if (tag.name == QLatin1String("div") &&
                   (HasClass(classes, "member-signature") || HasClass(classes, "type-signature"))) {
            // Declarations read as code, as the pages' style sheet shows them.
            element.written = QStringLiteral("div");
            out += QStringLiteral("<div style=\"font-family: monospace\">");
        } else {
            // Everything else is copied as written, attributes included.
            out += html.mid(tag.start, tag.end - tag.start);
        }
        if (!isVoid)
            open.push_back(element);
        else if (element.role == Open::Dropped)
            --dropped;
    }
    // Closes what the range left open, innermost first: a lone "<p>a" ends as "<p>a</p>".
    while (!open.empty()) {
        const Open top = open.back();
        open.pop_back();
        if (top.role == Open::Table)
            out += QLatin1String("</table>");
        else if (top.role == Open::Cell)
            out += QLatin1String("</td>");
        else if (top.role == Open::Plain && dropped == 0)
            out += QLatin1String("</") + top.name + QLatin1Char('>');
        if (top.role == Open::Dropped)
            --dropped;
    }
    return out;
}

// Where the page's own content is: its main element, the class data javadoc marks with
// comments, or the body.
std::pair<qsizetype, qsizetype> MainPart(const QString& html)
{
    qsizetype from = 0;
    qsizetype to = html.size();
    const qsizetype main = html.indexOf(QLatin1String("<main"), 0, Qt::CaseInsensitive);
    const qsizetype classData = html.indexOf(QLatin1String("START OF CLASS DATA"));
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    // The first marker found wins in this order. Without its end marker, the range runs to the end
    // of the page.
    if (main >= 0) {
        from = main;
        const qsizetype mainEnd = html.indexOf(QLatin1String("</main"), main, Qt::CaseInsensitive);
        if (mainEnd > 0)
            to = mainEnd;
    } else if (classData >= 0) {
        from = classData;
        // The end marker stands inside a comment, so the range ends within that comment;
        // WithoutComments drops the unclosed piece.
        const qsizetype classEnd = html.indexOf(QLatin1String("END OF CLASS DATA"), classData);
        if (classEnd > 0)
            to = classEnd;
    } else if (body >= 0) {
        from = body;
    }
    // Start after the marker's own tag or comment.
    const qsizetype gt = html.indexOf(QLatin1Char('>'), from);
    if (gt >= 0 && gt < to)
        from = gt + 1;
    return {from, to};
}

} // namespace

QString Decode(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is converted to a QString, so the type must be
    // spelled out here and hasError asked afterwards. A lone byte 0xE9 is no valid UTF-8 and comes
    // out as U+00E9 through DecodeAnsi.
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return HlpCodec::DecodeAnsi(bytes);
}

// Works in one pass and does not read its output again, so "&amp;lt;" gives "&lt;" and not "<".
// Names are case sensitive, and anything not recognised stays as written.
QString DecodeEntities(QStringView text)
{
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QLatin1Char(' ')},
        {QStringLiteral("copy"), QChar(0x00A9)},     {QStringLiteral("reg"), QChar(0x00AE)},
        {QStringLiteral("mdash"), QChar(0x2014)},    {QStringLiteral("ndash"), QChar(0x2013)},
        {QStringLiteral("hellip"), QChar(0x2026)},   {QStringLiteral("zwnj"), QChar(0x200C)}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // An entity has at most 11 characters between '&' and ';'. With a semicolon further off,
        // the '&' is plain text.
        if (semi < 0 || semi - i > 12) {
            out += text[i];
            continue;
        }
        const QStringView entity = text.mid(i + 1, semi - i - 1);
        if (entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = entity.size() > 1 && (entity[1] == QLatin1Char('x') ||
                                                    entity[1] == QLatin1Char('X'))
                                  ? entity.mid(2).toUInt(&ok, 16)
                                  : entity.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values beyond Unicode are refused, and the reference stays in
            // the text. "&#65;" and "&#x41;" both give "A"; a code above 0xFFFF becomes two
            // QChars.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
                // Moves to the semicolon; the loop's own step then passes it.
                i = semi;
                continue;
            }
        } else if (const auto it = named.constFind(entity.toString()); it != named.constEnd()) {
            out += *it;
            i = semi;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Reads the attributes from left to right and returns the first whose name matches, whatever its
// case. Each value is consumed even when the name differs, so text inside a quoted value is not
// taken for an attribute.
QString Attribute(QStringView tag, QStringView name)
{
    qsizetype i = 0;
    while (i < tag.size() && !tag[i].isSpace()) // the tag's own name
        ++i;
    while (i < tag.size()) {
        while (i < tag.size() && (tag[i].isSpace() || tag[i] == QLatin1Char('/')))
            ++i;
        const qsizetype nameStart = i;
        while (i < tag.size() && !tag[i].isSpace() && tag[i] != QLatin1Char('='))
            ++i;
        const QStringView attribute = tag.mid(nameStart, i - nameStart);
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        QStringView value;
        bool hasValue = false;
        if (i < tag.size() && tag[i] == QLatin1Char('=')) {
            ++i;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            hasValue = true;
            if (i < tag.size() && (tag[i] == QLatin1Char('"') || tag[i] == QLatin1Char('\''))) {
                const QChar quote = tag[i++];
                const qsizetype end = tag.indexOf(quote, i);
                // A quote that is never closed takes the rest of the tag as the value.
                const qsizetype stop = end < 0 ? tag.size() : end;
                value = tag.mid(i, stop - i);
                i = stop + 1;
            } else {
                const qsizetype start = i;
                while (i < tag.size() && !tag[i].isSpace())
                    ++i;
                value = tag.mid(start, i - start);
            }
        }
        // No name is left, as after the slash of "br /", so the search ends.
        if (attribute.isEmpty())
            break;
        // An attribute without a value gives an empty string that is not null, which keeps it
        // apart from a missing attribute; PageText tells them apart with isNull.
        if (attribute.compare(name, Qt::CaseInsensitive) == 0)
            return hasValue ? DecodeEntities(value) : QString(QLatin1String(""));
    }
    return {};
}

QString InlineText(QStringView html)
{
    QString text;
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype stop = lt < 0 ? html.size() : lt;
        text += html.mid(i, stop - i);
        if (lt < 0)
            break;
        const qsizetype gt = html.indexOf(QLatin1Char('>'), lt);
        if (gt < 0)
            break;
        i = gt + 1;
    }
    // Entities are decoded after the tags are gone, so "&lt;b&gt;" remains as the text "<b>". Tags
    // leave no blank behind: "<b>a</b><i>b</i>" gives "ab".
    return DecodeEntities(text).simplified();
}

QString PageText(const QString& html, const QString& anchor)
{
    if (!anchor.isEmpty()) {
        // The search covers the whole page, not just its main part, and the first match wins. An
        // anchor that is not found falls through to the text of the page.
        for (Tag tag = NextTag(html, 0); tag.start >= 0; tag = NextTag(html, tag.end)) {
            if (tag.closing)
                continue;
            const bool named =
                Attribute(tag.text, u"id") == anchor ||
                (tag.name == QLatin1String("a") && Attribute(tag.text, u"name") == anchor);
            if (!named)
                continue;
            qsizetype end = html.size();
            if (tag.name == QLatin1String("a")) {
                // An old-style anchor marks a place: the text runs to the next anchor.
                for (Tag next = NextTag(html, tag.end); next.start >= 0;
                     next = NextTag(html, next.end)) {
                    // Links with neither name nor id do not end the text, nor does the anchor's
                    // own end tag.
                    if (!next.closing && next.name == QLatin1String("a") &&
                        (!Attribute(next.text, u"name").isNull() ||
                         !Attribute(next.text, u"id").isNull())) {
                        end = next.start;
                        break;
                    }
                }
            } else {
                // An element with the id: its text, to its matching end tag.
                int depth = 1;
                for (Tag next = NextTag(html, tag.end); next.start >= 0;
                     next = NextTag(html, next.end)) {
                    if (next.name != tag.name)
                        continue;
                    // Only tags of the same name count: in <div id="x"><div></div></div> the depth
                    // goes 1, 2, 1, 0. If it never reaches 0, the text runs to the end of the
                    // page.
                    depth += next.closing ? -1 : 1;
                    if (depth == 0) {
                        end = next.end;
                        break;
                    }
                }
            }
            // Starts at the element's own tag so that ToText sees it; a pre with the id thus keeps
            // its white space.
            return ToText(html, tag.start, end);
        }
    }
    // The whole page, from its main part if it marks one.
    const auto [from, to] = MainPart(html);
    return ToText(html, from, to);
}

QString ReadablePage(const QString& html)
{
    // The shortest match stops at the first end tag, and the dot also matches line breaks, so a
    // title may span lines.
    static const QRegularExpression titleTag(QStringLiteral("<title[^>]*>(.*?)</title"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch title = titleTag.match(html);
    const auto [from, to] = MainPart(html);
    // InlineText has decoded the title's entities, so it must be escaped again before it goes into
    // HTML. Both values are passed to one arg call because it replaces the markers in a single
    // pass; with chained calls, a "%2" in the title would be replaced by the body.
    return QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>")
        .arg(title.hasMatch() ? InlineText(title.captured(1)).toHtmlEscaped() : QString(),
             Rewrite(html, from, to));
}

} // namespace HtmlText
