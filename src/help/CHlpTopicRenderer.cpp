/*
 * Fills a text document with one topic by replaying its flat list of items through a single
 * cursor. Render clears the document and registers the pictures under names made by PictureName,
 * then walks the items, carrying the character format, the open link and the current table row
 * from one item to the next. Lengths go through Pixels, paragraph layout through BlockFormat and
 * fonts through CharFormat. Later, PictureOf turns an image's name back into its number and
 * HotspotLink uses it to find the link under a point, so HotspotLink needs the same content that
 * was rendered.
 */
#include "CHlpTopicRenderer.h"

#include "CHlpTopicFile.h"

#include <QImage>
#include <QPoint>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace
{

// Lower case, because QUrl gives a scheme back in lower case and PictureOf compares it exactly.
const QString kPictureScheme = QStringLiteral("hlp-picture");
const QColor kLinkColour(0x00, 0x80, 0x00);
// WinHelp's default tab stops are half an inch apart.
constexpr int kDefaultTabHalfPoints = 72;

QTextBlockFormat BlockFormat(const HlpParagraphFormat& f)
{
    QTextBlockFormat block;
    const qreal left = CHlpTopicRenderer::Pixels(f.leftIndent);
    block.setLeftMargin(std::max<qreal>(0, left));
    block.setRightMargin(std::max<qreal>(0, CHlpTopicRenderer::Pixels(f.rightIndent)));
    // Unlike the margins, this may stay negative: that is what makes a hanging paragraph.
    block.setTextIndent(CHlpTopicRenderer::Pixels(f.firstLineIndent));
    block.setTopMargin(std::max<qreal>(0, CHlpTopicRenderer::Pixels(f.spaceAbove)));
    block.setBottomMargin(std::max<qreal>(0, CHlpTopicRenderer::Pixels(f.spaceBelow)));
    block.setAlignment(f.alignment == HlpParagraphFormat::Right    ? Qt::AlignRight
                       : f.alignment == HlpParagraphFormat::Centre ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft);
    // Tab stops are measured from the left margin of the page; the layout measures them
    // from where the first line starts (the indent and the first line's own indent), so
    // a hanging paragraph's text lines up after its bullet. Lines after a line break start
    // at the indent alone: their stops move by the first line's indent, which is zero in
    // the tables of tabs that such lines make.
    QList<QTextOption::Tab> tabs;
    // With a left indent of 72 and a first line indent of -36 half points, the first line starts
    // at 48 - 24 = 24 pixels. A stop at 72 becomes 48 - 24 = 24, which is where the following
    // lines start. A stop at 36 becomes 0 and is dropped, as the line already starts there.
    const qreal firstLine = std::max<qreal>(0, left) + CHlpTopicRenderer::Pixels(f.firstLineIndent);
    for (const HlpTabStop& stop : f.tabs) {
        const qreal at = CHlpTopicRenderer::Pixels(stop.position) - firstLine;
        if (at <= 0)
            continue;
        tabs.append(QTextOption::Tab(at, stop.type == HlpTabStop::Right    ? QTextOption::RightTab
                                         : stop.type == HlpTabStop::Centre ? QTextOption::CenterTab
                                                                           : QTextOption::LeftTab));
    }
    block.setTabPositions(tabs);
    return block;
}

// The pixels must hold width times height 32-bit values, row after row, in the layout of
// Format_ARGB32.
QImage ToImage(const HlpPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.pixels[size_t(y) * size_t(picture.width)], picture.width,
                    reinterpret_cast<quint32*>(image.scanLine(y)));
    return image;
}

} // namespace

// A half point is 1/144 inch and the document is laid out at 96 pixels to the inch, so 72 half
// points give 48 pixels.
qreal CHlpTopicRenderer::Pixels(int halfPoints)
{
    return halfPoints * 96.0 / 144.0;
}

QUrl CHlpTopicRenderer::PictureName(int picture)
{
    return QUrl(kPictureScheme + QLatin1Char(':') + QString::number(picture));
}

int CHlpTopicRenderer::PictureOf(const QString& name)
{
    const QUrl url(name);
    if (url.scheme() != kPictureScheme)
        return -1;
    // A name with the right scheme but no number after it also gives -1. The number is not
    // compared with any content, so a caller must check its range, as HotspotLink does.
    bool ok = false;
    const int picture = url.path().toInt(&ok);
    return ok ? picture : -1;
}

QUrl CHlpTopicRenderer::HotspotLink(const HlpTopicContent& content, const QString& image,
                                    QPoint point)
{
    const int picture = PictureOf(image);
    if (picture < 0 || picture >= int(content.pictures.size()))
        return {};
    // The first hotspot in the list that has a link and holds the point wins. The right and bottom
    // edges are outside: x 10 with width 20 covers 10 to 29. The point must be in the picture's
    // own pixels, which is also the size Render shows it at.
    for (const HlpHotspot& hotspot : content.pictures[size_t(picture)].hotspots) {
        if (!hotspot.link.isEmpty() && point.x() >= hotspot.x && point.y() >= hotspot.y &&
            point.x() < hotspot.x + hotspot.width && point.y() < hotspot.y + hotspot.height)
            return QUrl(hotspot.link);
    }
    return {};
}

QTextCharFormat CHlpTopicRenderer::CharFormat(const HlpFont& font)
{
    QTextCharFormat format;
    const bool fixed = font.FixedPitch();
    QStringList families;
    // The symbol faces' characters were mapped to what they draw: any face shows them.
    if (font.charset == HlpFont::Charset::Ansi && !font.face.isEmpty())
        families.append(font.face);
    // The generic name goes behind the file's own face, as a fallback where that face is not
    // installed.
    switch (font.family) {
    case HlpFont::Family::Roman:
        families.append(QStringLiteral("serif"));
        format.setFontStyleHint(QFont::Serif);
        break;
    case HlpFont::Family::Swiss:
        families.append(QStringLiteral("sans-serif"));
        format.setFontStyleHint(QFont::SansSerif);
        break;
    default:
        break;
    }
    // Comes after the switch so that its style hint replaces the one the family set.
    if (fixed) {
        families.append(QStringLiteral("monospace"));
        format.setFontStyleHint(QFont::Monospace);
    }
    if (!families.isEmpty())
        format.setFontFamilies(families);
    format.setFontFixedPitch(fixed);
    // Halved as a floating point number, so that 21 half points stay 10.5 points.
    format.setFontPointSize(font.halfPoints / 2.0);
    format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic);
    format.setFontUnderline(font.underline || font.doubleUnderline);
    format.setFontStrikeOut(font.strikeOut);
    if (font.smallCaps)
        format.setFontCapitalization(QFont::SmallCaps);
    format.setForeground(QColor::fromRgb(font.colour));
    return format;
}

void CHlpTopicRenderer::Render(const HlpTopicContent& content, QTextDocument* pDoc)
{
    pDoc->clear();
    QTextOption option = pDoc->defaultTextOption();
    option.setTabStopDistance(Pixels(kDefaultTabHalfPoints));
    pDoc->setDefaultTextOption(option);
    // Picture numbers start at 0 in each content, so a resource name means something only together
    // with the content rendered here.
    for (int i = 0; i < int(content.pictures.size()); ++i)
        pDoc->addResource(QTextDocument::ImageResource, PictureName(i),
                          ToImage(content.pictures[size_t(i)]));

    QTextCursor cursor(pDoc);
    QTextCharFormat format;
    QString link;
    QTextTable* pTable = nullptr;
    int row = 0;
    int lastColumn = -1;
    // Reads format and link at the time of the call, so text, tabs and line breaks inside a link
    // take the font of the latest text item. The link's colour and underline are put over that
    // font.
    auto textFormat = [&]() {
        QTextCharFormat f = format;
        if (!link.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(link);
            f.setForeground(kLinkColour);
            f.setFontUnderline(true);
            if (link.startsWith(QLatin1String("popup:")))
                f.setUnderlineStyle(QTextCharFormat::DotLine);
        }
        return f;
    };
    for (const HlpItem& item : content.items) {
        switch (item.kind) {
        case HlpItem::Paragraph:
            // A block's length counts its separator, so 1 means empty. An empty block, as
            // ParagraphEnd leaves it, is reused; a new one would show as a blank line.
            if (cursor.block().length() > 1)
                cursor.insertBlock();
            cursor.setBlockFormat(BlockFormat(item.format));
            break;
        case HlpItem::Text:
            // A font number outside the content's fonts falls back to the document's default
            // format.
            format = item.font >= 0 && item.font < int(content.fonts.size())
                         ? CharFormat(content.fonts[size_t(item.font)])
                         : QTextCharFormat();
            cursor.insertText(item.text, textFormat());
            break;
        case HlpItem::Tab:
            cursor.insertText(QStringLiteral("\t"), textFormat());
            break;
        case HlpItem::LineBreak:
            // A line separator keeps the text in the same block, so the paragraph's spacing is not
            // added again and its tab stops still hold.
            cursor.insertText(QString(QChar::LineSeparator), textFormat());
            break;
        case HlpItem::ParagraphEnd:
            cursor.insertBlock();
            break;
        case HlpItem::TableBegin: {
            const int columns = std::max<int>(1, int(item.columns.size()));
            QTextTableFormat table;
            table.setBorder(0);
            table.setCellPadding(2);
            table.setCellSpacing(0);
            QList<QTextLength> widths;
            // With value 1 the widths are shares of their sum: 1 and 3 become 25% and 75% of a
            // table as wide as the page. Otherwise they are fixed lengths in half points. The sum
            // is 64 bits wide so that adding large widths cannot overflow.
            qint64 sum = 0;
            for (const int width : item.columns)
                sum += width;
            for (const int width : item.columns)
                widths.append(item.value == 1 && sum > 0
                                  ? QTextLength(QTextLength::PercentageLength, 100.0 * width / sum)
                                  : QTextLength(QTextLength::FixedLength, Pixels(width)));
            if (!widths.isEmpty())
                table.setColumnWidthConstraints(widths);
            if (item.value == 1)
                table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            if (cursor.block().length() > 1)
                cursor.insertBlock();
            // Starts with one row, since the number of rows is not known yet; the cells add the
            // others as they come.
            pTable = cursor.insertTable(1, columns, table);
            row = 0;
            lastColumn = -1;
            break;
        }
        case HlpItem::Cell: {
            if (!pTable)
                break;
            const int column = std::clamp(item.value, 0, pTable->columns() - 1);
            // A column that does not lie to the right of the last one starts a new row: cells 0,
            // 1, 0 put the third in row 1. The first cell after TableBegin finds lastColumn at -1
            // and stays in row 0.
            if (lastColumn >= 0 && column <= lastColumn) {
                pTable->appendRows(1);
                ++row;
            }
            lastColumn = column;
            cursor = pTable->cellAt(row, column).firstCursorPosition();
            break;
        }
        case HlpItem::TableEnd:
            // Cells are ignored from here to the next TableBegin. The end of the document is the
            // block after the table, where the following text belongs.
            pTable = nullptr;
            cursor.movePosition(QTextCursor::End);
            break;
        case HlpItem::Picture: {
            // The placeholder keeps an open link's anchor, so the jump still works without its
            // picture.
            if (item.value < 0) {
                QTextCharFormat missing = textFormat();
                missing.setForeground(Qt::gray);
                cursor.insertText(QStringLiteral("[picture]"), missing);
                break;
            }
            // A value that is not negative must be an index into content.pictures.
            const HlpPicture& picture = content.pictures[size_t(item.value)];
            QTextImageFormat image;
            image.setName(PictureName(item.value).toString());
            image.setWidth(picture.width);
            image.setHeight(picture.height);
            if (!link.isEmpty()) {
                image.setAnchor(true);
                image.setAnchorHref(link);
            }
            cursor.insertImage(image);
            break;
        }
        case HlpItem::LinkBegin:
            // Links do not nest: a second LinkBegin replaces the open link.
            link = item.link;
            break;
        case HlpItem::LinkEnd:
            link.clear();
            break;
        }
    }
    // The last paragraph's end leaves an empty paragraph after it: it would only add
    // height (to a popup above all).
    cursor.movePosition(QTextCursor::End);
    const QTextBlock last = cursor.block();
    // The empty block after a table has to stay, so nothing is deleted when the block before it
    // lies in a table.
    if (last.length() == 1 && last.previous().isValid() &&
        !QTextCursor(last.previous()).currentTable())
        cursor.deletePreviousChar();
    if (content.damaged) {
        cursor.movePosition(QTextCursor::End);
        // The default block format keeps the last paragraph's indents and alignment away from the
        // note.
        if (cursor.block().length() > 1)
            cursor.insertBlock(QTextBlockFormat());
        QTextCharFormat note;
        note.setFontItalic(true);
        cursor.insertText(CHlpTopicFile::DamageNote(), note);
    }
}
