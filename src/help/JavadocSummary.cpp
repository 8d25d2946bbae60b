#include "JavadocSummary.h"

#include "HtmlText.h"

#include <QUrl>

namespace JavadocSummary
{
namespace
{
// The longest sentence kept: a description that never ends a sentence is cut.
constexpr qsizetype kMaxSentence = 400;

// The end of the element that begins at nOpen with a <div> (its matching </div>), or -1.
qsizetype DivEnd(const QString& html, qsizetype nOpen)
{
    int nDepth = 0;
    for (qsizetype at = nOpen; at >= 0 && at < html.size();) {
        const qsizetype nextOpen = html.indexOf(QLatin1String("<div"), at, Qt::CaseInsensitive);
        const qsizetype nextClose = html.indexOf(QLatin1String("</div"), at, Qt::CaseInsensitive);
        if (nextClose < 0)
            return -1;
        if (nextOpen >= 0 && nextOpen < nextClose) {
            ++nDepth;
            at = nextOpen + 4;
        } else {
            if (--nDepth == 0)
                return nextClose;
            at = nextClose + 5;
        }
    }
    return -1;
}

// The anchor a link of the page to itself names ("#length()"), decoded; empty for any
// other link.
QString SelfAnchor(QStringView tag)
{
    const QString href = HtmlText::Attribute(tag, u"href");
    if (!href.startsWith(u'#'))
        return QString();
    return QUrl::fromPercentEncoding(href.mid(1).toUtf8());
}
} // namespace

QString FirstSentence(const QString& text)
{
    const QString simplified = text.simplified();
    for (qsizetype i = 0; i + 1 < simplified.size(); ++i) {
        if (simplified[i] == u'.' && simplified[i + 1].isSpace())
            return simplified.left(std::min(i + 1, kMaxSentence));
    }
    return simplified.left(kMaxSentence);
}

QHash<QString, QString> FirstSentences(QByteArrayView bytes)
{
    const QString html = HtmlText::Decode(bytes);
    QHash<QString, QString> sentences;
    // The type's own description: the first block after the description's heading.
    qsizetype nDescription = html.indexOf(QLatin1String("class=\"class-description\""));
    if (nDescription < 0)
        nDescription = html.indexOf(QLatin1String("class=\"description\""));
    static const QLatin1String kBlock("<div class=\"block\">");
    qsizetype nTypeBlock = -1;
    if (nDescription >= 0)
        nTypeBlock = html.indexOf(kBlock, nDescription);
    // Each other block belongs to the last link to the page itself before it, after the
    // block before it: the member's name in its summary row (or a detail's heading).
    qsizetype nAfterLast = 0;
    for (qsizetype nBlock = html.indexOf(kBlock); nBlock >= 0;
         nBlock = html.indexOf(kBlock, nAfterLast)) {
        const qsizetype nEnd = DivEnd(html, nBlock);
        if (nEnd < 0)
            break;
        const QString text =
            FirstSentence(HtmlText::InlineText(QStringView(html).sliced(nBlock, nEnd - nBlock)));
        QString anchor;
        bool bFound = nBlock == nTypeBlock;
        if (!bFound) {
            // The member's name in its summary row links to its details; a detail is an
            // element with the member's anchor as its id (a section, or an <a>).
            for (qsizetype at = html.indexOf(u'<', nAfterLast); at >= 0 && at < nBlock;
                 at = html.indexOf(u'<', at + 1)) {
                const QStringView rest = QStringView(html).sliced(at);
                const bool bLink = rest.startsWith(QLatin1String("<a "), Qt::CaseInsensitive);
                if (!bLink && !rest.startsWith(QLatin1String("<section "), Qt::CaseInsensitive))
                    continue;
                const qsizetype close = html.indexOf(u'>', at);
                if (close < 0 || close > nBlock)
                    break;
                const QStringView tag = QStringView(html).sliced(at, close + 1 - at);
                QString marker = bLink ? SelfAnchor(tag) : QString();
                if (marker.isEmpty())
                    marker = HtmlText::Attribute(tag, u"id");
                if (marker.isEmpty() && bLink)
                    marker = HtmlText::Attribute(tag, u"name");
                if (!marker.isEmpty()) {
                    anchor = marker;
                    bFound = true;
                }
                at = close;
            }
        }
        if (bFound && !text.isEmpty() && !sentences.contains(anchor))
            sentences.insert(anchor, text);
        nAfterLast = nEnd;
    }
    return sentences;
}
} // namespace JavadocSummary
