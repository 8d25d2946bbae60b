#include "CHlpTopicFile.h"

#include "CByteReader.h"
#include "CHlpPhrases.h"
#include "HlpCodec.h"

#include <QStringList>
#include <algorithm>

namespace
{

constexpr qsizetype kBlockHeaderSize = 12;
constexpr qsizetype kLinkHeaderSize = 21;
constexpr qint64 kFirstLink = kBlockHeaderSize;
constexpr quint32 kOffsetBlockStride = 0x8000;
// Phrase expansion never grows text more than this; sizes claimed beyond are not believed.
constexpr qsizetype kMaxExpansion = 64;
constexpr qsizetype kMaxLinkText = 4 * 1024 * 1024;

enum RecordType : quint8 {
    kDisplay30 = 0x01,
    kTopicHeader = 0x02,
    kDisplay = 0x20,
    kTable = 0x23,
};

enum Command : quint8 {
    kVfld = 0x20,
    kDtype = 0x21,
    kFont = 0x80,
    kLineBreak = 0x81,
    kParagraphEnd = 0x82,
    kTab = 0x83,
    kPictureInline = 0x86,
    kPictureLeft = 0x87,
    kPictureRight = 0x88,
    kHotspotEnd = 0x89,
    kNonBreakSpace = 0x8B,
    kNonBreakHyphen = 0x8C,
    kMacro = 0xC8,
    kMacroNoFont = 0xCC,
    kPopup30 = 0xE0,
    kJump30 = 0xE1,
    kPopup = 0xE2,
    kJump = 0xE3,
    kPopupNoFont = 0xE6,
    kJumpNoFont = 0xE7,
    kPopupExternal = 0xEA,
    kPopupExternalNoFont = 0xEB,
    kJumpExternal = 0xEE,
    kJumpExternalNoFont = 0xEF,
    kEndOfFormatting = 0xFF,
};

constexpr quint8 kPictureWithHotspots = 0x22;

// Paragraph attributes that each carry one packed short.
constexpr quint16 kSpacingFlags[] = {0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040};
constexpr quint16 kHasUnknownLong = 0x0001;
constexpr quint16 kHasBorder = 0x0100;
constexpr quint16 kHasTabs = 0x0200;
constexpr quint16 kTabHasType = 0x4000;
constexpr quint16 kTabPosition = 0x3FFF;
constexpr quint16 kRightAligned = 0x0400;
constexpr quint16 kCentreAligned = 0x0800;
constexpr quint8 kPictureOfFile = 0x03;

// The text of a topic header or text record: its strings, one after another.
class CStrings
{
public:
    explicit CStrings(const QByteArray& data) : m_data(data) {}
    // An empty result means either an empty string or the end of the data; callers cannot tell
    // which from this alone. The data a, NUL, NUL, b gives "a", "", "b" and then "" for good. A
    // last string without its NUL runs to the end.
    QByteArray Next()
    {
        if (m_pos >= m_data.size())
            return {};
        qsizetype end = m_data.indexOf('\0', m_pos);
        if (end < 0)
            end = m_data.size();
        const QByteArray s = m_data.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return s;
    }

private:
    // Only a reference, so the byte array has to live as long as the reader.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

} // namespace

// blockSize is the step through the file, block header included, while decompressSize is the step
// of link positions. They differ from minor version 16 on: even unpacked blocks of 4096 bytes are
// addressed in steps of 0x4000.
CHlpTopicFile::Layout CHlpTopicFile::LayoutFor(int minor, int flags)
{
    Layout layout;
    layout.before31 = minor < 16;
    if (layout.before31) {
        layout.blockSize = 2048;
        layout.decompressSize = 2048;
        return layout;
    }
    layout.lz77 = flags == 4 || flags == 8;
    layout.blockSize = flags == 8 ? 2048 : 4096;
    layout.decompressSize = 0x4000;
    return layout;
}

// Fails only when no data at all could be gathered. A chain that breaks later still returns true,
// with m_damaged set and the topics found so far kept. Both sizes in the layout must be above
// zero, as one steps the loop and the other divides positions.
bool CHlpTopicFile::Load(QByteArrayView topicFile, const Layout& layout, const CHlpPhrases* phrases)
{
    *this = CHlpTopicFile();
    m_layout = layout;
    m_phrases = phrases;

    for (qsizetype start = 0; start < topicFile.size(); start += layout.blockSize) {
        const QByteArrayView block =
            topicFile.sliced(start, std::min(layout.blockSize, topicFile.size() - start));
        if (block.size() < kBlockHeaderSize) {
            m_damaged = true;
            break;
        }
        const QByteArrayView content = block.sliced(kBlockHeaderSize);
        bool lzDamaged = false;
        const QByteArray data =
            layout.lz77
                ? HlpCodec::DecompressLz77(content, layout.decompressSize, &lzDamaged)
                : content.first(std::min(content.size(), layout.decompressSize)).toByteArray();
        m_damaged = m_damaged || lzDamaged;
        // Blocks are joined without gaps, though their unpacked lengths may differ. Start and
        // length are kept so that FlatPos can turn a position counted in fixed steps into a place
        // in the stream.
        m_blockStart.push_back(m_stream.size());
        m_blockLength.push_back(data.size());
        m_blockDamaged.push_back(lzDamaged);
        m_stream.append(data);
    }
    if (m_stream.isEmpty())
        return false;

    // The chain runs forward through the stream; a link that points back or outside ends it.
    const qsizetype maxLinks = m_stream.size() / kLinkHeaderSize + 1;
    qint64 topicPos = kFirstLink;
    qsizetype previous = -1;
    qint64 block = -1;
    quint32 characters = 0;
    // A link takes at least 21 bytes, so the stream's size bounds their number: 2100 bytes allow
    // at most 101 passes.
    while (static_cast<qsizetype>(m_links.size()) < maxLinks) {
        const qsizetype flat = FlatPos(topicPos);
        Link link;
        // Each link must lie beyond the one before, which rules out cycles. A position FlatPos
        // rejects comes back as -1 and fails the same test, as previous starts at -1. The topic
        // being read at the break is marked as cut.
        if (flat <= previous || !ReadLink(flat, false, &link)) {
            m_damaged = true;
            if (!m_topics.empty())
                m_topics.back().cut = true;
            break;
        }
        // The last link of the chain holds nothing.
        const qint64 next = layout.before31 ? topicPos + link.nextBlock : link.nextBlock;
        // Before 3.1 nextBlock is a distance from this link and the chain ends beyond the file;
        // later it is a position and zero or less ends it. The test comes before the link is
        // stored, so the closing link joins no topic.
        if (layout.before31 ? next >= topicFile.size() : link.nextBlock <= 0)
            break;

        const qint64 linkBlock = (topicPos - kBlockHeaderSize) / layout.decompressSize;
        // The character count starts again with each block, since offsets are counted within the
        // block where a link begins.
        if (linkBlock != block) {
            block = linkBlock;
            characters = 0;
        }
        // Jumps name this offset, not the link position. With 300 characters before it in block 2,
        // a link has the offset 2 * 0x8000 + 300 = 65836. Older files use the link position
        // itself.
        const quint32 offset = layout.before31
                                   ? static_cast<quint32>(topicPos)
                                   : static_cast<quint32>(block) * kOffsetBlockStride + characters;
        const qsizetype index = static_cast<qsizetype>(m_links.size());
        m_links.push_back(flat);
        if (link.type == kTopicHeader) {
            if (!m_topics.empty())
                m_topics.back().endLink = index;
            Link header;
            // The first read left the text out to keep the walk cheap; the title is in the text
            // and may need its phrases expanded, so the header is read again.
            ReadLink(flat, true, &header);
            Topic topic;
            topic.offset = offset;
            topic.title = HlpCodec::DecodeAnsi(CStrings(header.data2).Next());
            topic.firstLink = index;
            topic.endLink = index + 1;
            m_topics.push_back(topic);
        } else {
            // endLink is one past the last link. It grows with each record, so a topic stays
            // usable if the chain breaks off here. Records before the first header belong to no
            // topic.
            if (!m_topics.empty())
                m_topics.back().endLink = index + 1;
            if (link.type == kDisplay || link.type == kTable) {
                // The second number in the formatting is the record's character count, which moves
                // the offset of the links after it. Type 0x01 records carry no such count.
                CByteReader r(link.data1);
                r.CompressedLong();
                const quint16 length = r.CompressedUShort();
                if (r.Ok())
                    characters += length;
            }
        }
        previous = flat;
        topicPos = next;
    }
    return true;
}

// Gives -1 for a position outside the data. With steps of 0x4000, position 16496 less the 12
// header bytes is 16484, which is block 1, offset 100: the result is that block's start plus 100.
qsizetype CHlpTopicFile::FlatPos(qint64 topicPos) const
{
    if (topicPos < kBlockHeaderSize)
        return -1;
    const qint64 block = (topicPos - kBlockHeaderSize) / m_layout.decompressSize;
    const qint64 offset = (topicPos - kBlockHeaderSize) % m_layout.decompressSize;
    if (block >= static_cast<qint64>(m_blockStart.size()))
        return -1;
    // A link may begin right at the end of a block's data, that is in the next block.
    if (offset > m_blockLength[static_cast<size_t>(block)])
        return -1;
    return m_blockStart[static_cast<size_t>(block)] + offset;
}

// With expandText false only type, next link and formatting are filled in. A broken header is told
// by the return value; *damaged is set only for trouble with phrases and is not cleared, so
// callers can gather it over many links.
bool CHlpTopicFile::ReadLink(qsizetype flatPos, bool expandText, Link* link, bool* damaged) const
{
    if (flatPos < 0 || flatPos + kLinkHeaderSize > m_stream.size())
        return false;
    CByteReader r(QByteArrayView(m_stream).sliced(flatPos));
    const qint32 blockSize = r.I32();
    const qint32 dataLen2 = r.I32();
    r.I32(); // previous
    link->nextBlock = r.I32();
    const qint32 dataLen1 = r.I32();
    link->type = r.U8();
    // These tests keep the slices below inside the stream. dataLen1 counts the 21-byte header as
    // well, and blockSize covers header, formatting and stored text together.
    if (!r.Ok() || dataLen1 < kLinkHeaderSize || blockSize < dataLen1 || blockSize > r.Size() ||
        dataLen2 < 0)
        return false;
    link->data1 = m_stream.mid(flatPos + kLinkHeaderSize, dataLen1 - kLinkHeaderSize);
    if (!expandText)
        return true;
    const QByteArrayView stored =
        QByteArrayView(m_stream).sliced(flatPos + dataLen1, blockSize - dataLen1);
    // Text is compressed only if it claims to be longer than what is stored: 40 stored bytes with
    // a length of 40 are copied, with a length of 90 they are expanded.
    if (dataLen2 <= stored.size() || !m_phrases ||
        m_phrases->GetScheme() == CHlpPhrases::Scheme::None) {
        link->data2 = stored.first(std::min<qsizetype>(dataLen2, stored.size())).toByteArray();
        return true;
    }
    // The claimed length comes from the file, so it is capped by what is stored: 100 bytes may
    // grow to 100 * 64 + 256 = 6656 at most, and no text passes 4 MiB.
    const qsizetype limit =
        std::min<qsizetype>({dataLen2, stored.size() * kMaxExpansion + 256, kMaxLinkText});
    bool phrasesDamaged = false;
    link->data2 = m_phrases->Expand(stored, limit, &phrasesDamaged);
    if (damaged && phrasesDamaged)
        *damaged = true;
    return true;
}

// Finds the last topic that starts at or before the offset: with starts 12, 500 and 900, 700 gives
// topic 1 and 5 gives -1. Anything past the last start gives the last topic. The binary search
// needs m_topics in ascending offset order.
int CHlpTopicFile::TopicAt(quint32 topicOffset) const
{
    const auto after =
        std::upper_bound(m_topics.begin(), m_topics.end(), topicOffset,
                         [](quint32 offset, const Topic& topic) { return offset < topic.offset; });
    if (after == m_topics.begin())
        return -1;
    return static_cast<int>(after - m_topics.begin()) - 1;
}

bool CHlpTopicFile::AppendRecord(const Link& link, std::vector<Piece>* pieces) const
{
    CByteReader r(link.data1);
    CStrings strings(link.data2);
    r.CompressedLong(); // size of the record's formatting
    if (link.type != kDisplay30)
        r.CompressedUShort(); // characters of the record
    if (link.type == kTable) {
        const int columns = r.U8();
        const int tableType = r.U8();
        if (tableType == 0 || tableType == 2)
            r.I16(); // minimum width
        Piece table{Piece::TableBegin, {}};
        // Types 0 and 2 give each column a share of the width, the others a width.
        table.value = tableType == 0 || tableType == 2 ? 1 : 0;
        for (int c = 0; c < columns && r.Ok(); ++c) {
            const int gap = r.I16();
            const int width = r.I16();
            table.columns.push_back(std::max(0, gap) + std::max(0, width));
        }
        pieces->push_back(std::move(table));
    }
    int lastColumn = -1;
    // Every pass reads a paragraph header, so the passes are bounded by the bytes.
    for (int paragraph = 0; r.Ok() && !r.AtEnd(); ++paragraph) {
        if (link.type == kTable) {
            const qint16 column = r.I16();
            if (!r.Ok() || column == -1)
                break;
            r.Skip(3);
            if (lastColumn >= 0)
                pieces->push_back({column <= lastColumn ? Piece::RowEnd : Piece::CellEnd, {}});
            lastColumn = column;
            Piece cell{Piece::CellBegin, {}};
            cell.value = column;
            pieces->push_back(std::move(cell));
        } else if (paragraph > 0) {
            break;
        }
        r.Skip(4); // two unknown bytes and an id
        const quint16 attributes = r.U16();
        Piece format{Piece::ParagraphBegin, {}};
        HlpParagraphFormat& f = format.format;
        if (attributes & kHasUnknownLong)
            r.CompressedLong();
        int* const spacing[] = {&f.spaceAbove, &f.spaceBelow,  &f.spaceLines,
                                &f.leftIndent, &f.rightIndent, &f.firstLineIndent};
        for (size_t i = 0; i < std::size(kSpacingFlags); ++i) {
            if (attributes & kSpacingFlags[i])
                *spacing[i] = r.CompressedShort();
        }
        if (attributes & kHasBorder) {
            r.U8();
            r.I16();
        }
        if (attributes & kHasTabs) {
            const qint16 tabs = r.CompressedShort();
            for (int i = 0; i < tabs && r.Ok(); ++i) {
                const quint16 stop = r.CompressedUShort();
                HlpTabStop tab;
                tab.position = stop & kTabPosition;
                if (stop & kTabHasType) {
                    const quint16 type = r.CompressedUShort();
                    tab.type = type == 1   ? HlpTabStop::Right
                               : type == 2 ? HlpTabStop::Centre
                                           : HlpTabStop::Left;
                }
                f.tabs.push_back(tab);
            }
        }
        f.alignment = (attributes & kRightAligned)    ? HlpParagraphFormat::Right
                      : (attributes & kCentreAligned) ? HlpParagraphFormat::Centre
                                                      : HlpParagraphFormat::Left;
        pieces->push_back(std::move(format));
        // A string, then a command, until the end of the formatting. In a table the end of
        // a cell's last paragraph is the end of the cell.
        bool paragraphEnded = false;
        while (r.Ok()) {
            const QByteArray text = strings.Next();
            if (r.AtEnd() && text.isEmpty())
                return r.Ok();
            const quint8 command = r.AtEnd() ? quint8(kEndOfFormatting) : r.U8();
            if (paragraphEnded && (!text.isEmpty() || command != kEndOfFormatting))
                pieces->push_back({Piece::ParagraphEnd, {}});
            paragraphEnded = false;
            if (!text.isEmpty())
                pieces->push_back({Piece::Text, text});
            if (command == kEndOfFormatting)
                break;
            switch (command) {
            case kVfld:
                r.Skip(4);
                break;
            case kDtype:
                r.Skip(2);
                break;
            case kFont: {
                Piece font{Piece::Font, {}};
                font.value = r.U16();
                pieces->push_back(std::move(font));
                break;
            }
            case kLineBreak:
                pieces->push_back({Piece::LineBreak, {}});
                break;
            case kParagraphEnd:
                if (link.type == kTable)
                    paragraphEnded = true;
                else
                    pieces->push_back({Piece::ParagraphEnd, {}});
                break;
            case kTab:
                pieces->push_back({Piece::Tab, {}});
                break;
            case kPictureInline:
            case kPictureLeft:
            case kPictureRight: {
                const quint8 kind = r.U8();
                const qint32 size = r.CompressedLong();
                if (kind == kPictureWithHotspots)
                    r.CompressedUShort();
                if (size < 0)
                    return false;
                const QByteArrayView data = r.Bytes(size);
                if (!r.Ok())
                    return false;
                // A picture of the file (|bm<n>) or one held here; embedded windows,
                // buttons and media are not shown.
                if ((kind == kPictureOfFile || kind == kPictureWithHotspots) && size >= 4) {
                    CByteReader picture(data);
                    const qint16 embedded = picture.I16();
                    const qint16 number = picture.I16();
                    Piece item{Piece::Picture, {}};
                    item.target = command;
                    if (embedded == 0)
                        item.value = number;
                    else
                        item.text = data.sliced(4).toByteArray();
                    pieces->push_back(std::move(item));
                }
                break;
            }
            case kHotspotEnd:
                pieces->push_back({Piece::JumpEnd, {}});
                break;
            case kNonBreakSpace:
                pieces->push_back({Piece::Text, QByteArray(" ")});
                break;
            case kNonBreakHyphen:
                break; // the hyphen itself is in the text
            case kMacro:
            case kMacroNoFont: {
                // Macros are never run; the viewer follows the few that list topics.
                const qint16 size = r.I16();
                if (size < 0)
                    return false;
                const QByteArrayView macro = r.Bytes(size);
                if (!r.Ok())
                    return false;
                const qsizetype nul = macro.indexOf('\0');
                pieces->push_back(
                    {Piece::Macro, (nul < 0 ? macro : macro.first(nul)).toByteArray()});
                break;
            }
            case kPopup30:
            case kJump30:
                pieces->push_back({Piece::JumpByOffset, {}, r.U32(), command == kPopup30});
                break;
            case kPopup:
            case kJump:
            case kPopupNoFont:
            case kJumpNoFont:
                pieces->push_back(
                    {Piece::JumpByHash, {}, r.U32(), command == kPopup || command == kPopupNoFont});
                break;
            case kPopupExternal:
            case kPopupExternalNoFont:
            case kJumpExternal:
            case kJumpExternalNoFont: {
                // Other help files are not followed.
                const qint16 size = r.I16();
                if (size < 0 || !r.Skip(size))
                    return false;
                break;
            }
            default:
                break; // an unknown command of one byte
            }
        }
        if (link.type != kTable)
            break;
    }
    if (lastColumn >= 0)
        pieces->push_back({Piece::RowEnd, {}});
    if (link.type == kTable)
        pieces->push_back({Piece::TableEnd, {}});
    return r.Ok();
}

// Builds the list anew on each call; nothing is cached. A topic number out of range gives an empty
// list and leaves *damaged as it was.
std::vector<CHlpTopicFile::Piece> CHlpTopicFile::Pieces(int topic, bool* damaged) const
{
    std::vector<Piece> pieces;
    bool bad = false;
    if (topic < 0 || topic >= static_cast<int>(m_topics.size()))
        return pieces;
    const Topic& t = m_topics[static_cast<size_t>(topic)];
    bad = t.cut;
    for (qsizetype i = t.firstLink; i < t.endLink && i < static_cast<qsizetype>(m_links.size());
         ++i) {
        const qsizetype flat = m_links[static_cast<size_t>(i)];
        // Finds the block where the link begins, the last one starting at or before it: with
        // starts 0, 16000 and 32000, place 20000 is in block 1. Only that block's damage counts,
        // even if the link runs on into the next.
        const auto block = std::upper_bound(m_blockStart.begin(), m_blockStart.end(), flat);
        if (block != m_blockStart.begin() &&
            m_blockDamaged[static_cast<size_t>(block - m_blockStart.begin() - 1)])
            bad = true;
        Link link;
        if (!ReadLink(flat, true, &link, &bad)) {
            bad = true;
            // Later links are still read, since their places come from m_links and not from the
            // link that failed.
            continue;
        }
        if (link.type == kDisplay30 || link.type == kDisplay || link.type == kTable) {
            if (!AppendRecord(link, &pieces))
                bad = true;
        }
    }
    if (damaged)
        *damaged = bad;
    return pieces;
}

// Costs a full read of the topic, because phrase and record damage shows only when the pieces are
// built.
bool CHlpTopicFile::TopicDamaged(int topic) const
{
    bool damaged = false;
    Pieces(topic, &damaged);
    return damaged;
}

// Table cells are parted by tabs and rows by line breaks, so a table stays readable as plain text.
QString CHlpTopicFile::Text(int topic) const
{
    QString text;
    for (const Piece& piece : Pieces(topic)) {
        switch (piece.kind) {
        case Piece::Text:
            text += HlpCodec::DecodeAnsi(piece.text);
            break;
        case Piece::LineBreak:
        case Piece::ParagraphEnd:
        case Piece::RowEnd:
            text += QLatin1Char('\n');
            break;
        case Piece::Tab:
        case Piece::CellEnd:
            text += QLatin1Char('\t');
            break;
        default:
            break;
        }
    }
    // Trailing blanks of each line and empty lines at the end say nothing.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace())
            --end;
        line.truncate(end);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// Text gathers in paragraph and moves to html only when the paragraph ends. resolve turns a hash
// (true) or an offset (false) into a topic number, negative if there is none; without a resolver
// all jumps show as plain text.
QString CHlpTopicFile::Html(int topic, const JumpResolver& resolve) const
{
    QString html;
    QString paragraph;
    bool inLink = false;
    // An open link is closed first so that no anchor spans two paragraphs. It is not opened again,
    // so the rest of such a hotspot is plain text.
    auto endParagraph = [&]() {
        if (inLink) {
            paragraph += QLatin1String("</a>");
            inLink = false;
        }
        html += QLatin1String("<p style=\"white-space: pre-wrap\">") + paragraph +
                QLatin1String("</p>\n");
        paragraph.clear();
    };
    // Closes a link still open, since anchors must not nest. A negative target opens nothing, and
    // the JumpEnd that follows is then ignored because inLink is false.
    auto startLink = [&](int target, bool popup) {
        if (inLink) {
            paragraph += QLatin1String("</a>");
            inLink = false;
        }
        if (target < 0)
            return;
        // The address is the kind and the topic number, such as popup:12 or topic:12.
        paragraph += QStringLiteral("<a href=\"%1:%2\">")
                         .arg(popup ? QLatin1String("popup") : QLatin1String("topic"))
                         .arg(target);
        inLink = true;
    };
    bool damaged = false;
    for (const Piece& piece : Pieces(topic, &damaged)) {
        switch (piece.kind) {
        case Piece::Text:
            // Escaping comes after decoding, so that < or & in the help text shows as itself and
            // is not taken as markup.
            paragraph += HlpCodec::DecodeAnsi(piece.text).toHtmlEscaped();
            break;
        case Piece::LineBreak:
            paragraph += QLatin1String("<br>");
            break;
        case Piece::ParagraphEnd:
        case Piece::RowEnd:
            endParagraph();
            break;
        case Piece::Tab:
        case Piece::CellEnd:
            paragraph += QLatin1Char('\t');
            break;
        case Piece::JumpByHash:
            startLink(resolve ? resolve(true, piece.target) : -1, piece.popup);
            break;
        case Piece::JumpByOffset:
            startLink(resolve ? resolve(false, piece.target) : -1, piece.popup);
            break;
        case Piece::JumpEnd:
            if (inLink) {
                paragraph += QLatin1String("</a>");
                inLink = false;
            }
            break;
        default:
            break; // formatting, which plain rich text leaves to the viewer's layout
        }
    }
    // A topic may end without a paragraph end; this keeps its last text.
    if (!paragraph.isEmpty())
        endParagraph();
    if (damaged)
        html += QStringLiteral("<p><i>%1</i></p>\n").arg(DamageNote());
    return html;
}

QString CHlpTopicFile::DamageNote()
{
    return QStringLiteral("\u2026 part of this topic could not be read");
}
