#include "HlpCodec.h"

#include <algorithm>
#include <array>

namespace HlpCodec
{

QByteArray DecompressLz77(QByteArrayView input, qsizetype maxOutput, bool* damaged)
{
    QByteArray out;
    if (damaged)
        *damaged = false;
    if (maxOutput <= 0)
        return out;
    // Each input byte yields at most 18 / 3 * 8 output bytes, so this bound never wastes
    // much and never lets a size field from the file decide an allocation on its own.
    out.reserve(std::min<qsizetype>(maxOutput, input.size() * 6 + 16));
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    const qsizetype size = input.size();
    qsizetype i = 0;
    while (i < size && out.size() < maxOutput) {
        const unsigned flags = in[i++];
        for (int bit = 0; bit < 8 && i < size && out.size() < maxOutput; ++bit) {
            if ((flags & (1u << bit)) == 0) {
                out.append(static_cast<char>(in[i++]));
                continue;
            }
            if (i + 2 > size)
                return out; // a lone byte at the end is padding
            const unsigned pair = in[i] | (in[i + 1] << 8);
            i += 2;
            const qsizetype length = (pair >> 12) + 3;
            const qsizetype distance = (pair & 0x0FFF) + 1;
            if (distance > out.size()) {
                if (damaged)
                    *damaged = true;
                return out;
            }
            for (qsizetype k = 0; k < length && out.size() < maxOutput; ++k)
                out.append(out.at(out.size() - distance));
        }
    }
    return out;
}

namespace
{

// The compiler's character values for the context hash. Controls and most punctuation get
// large values; '!' and '.' small ones; digits count from 1 ('0' is 10); letters count from
// 0x11 whatever their case; bytes from 0x80 on are shifted down by 0x30.
constexpr std::array<signed char, 256> MakeHashTable()
{
    std::array<signed char, 256> table{};
    for (int c = 0x01; c < 0x30; ++c)
        table[c] = static_cast<signed char>(0xD0 + c);
    table[0x21] = 0x0B; // '!'
    table[0x2E] = 0x0C; // '.'
    for (int c = 0x30; c < 0x40; ++c)
        table[c] = static_cast<signed char>(c - 0x30);
    table[0x30] = 0x0A; // '0'
    for (int c = 0x40; c < 0x80; ++c)
        table[c] = static_cast<signed char>(0x10 + ((c - 0x40) & 0x1F));
    table[0x5B] = 0x0B;
    table[0x5C] = 0x0C;
    table[0x5D] = 0x0D;
    table[0x5E] = 0x0E;
    table[0x5F] = 0x0D; // '_'
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = static_cast<signed char>(c - 0x30);
    table[0xB4] = 0x0B;
    return table;
}

constexpr std::array<signed char, 256> kHashTable = MakeHashTable();

// Code page 1252 for 0x80-0x9F; the rest is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

quint32 ContextHash(QByteArrayView contextName)
{
    if (contextName.isEmpty())
        return 1;
    quint32 hash = 0;
    for (const char c : contextName)
        hash = hash * 43u +
               static_cast<quint32>(static_cast<qint32>(kHashTable[static_cast<unsigned char>(c)]));
    return hash;
}

QString DecodeAnsi(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QByteArray EncodeAnsi(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        const auto* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), u);
        bytes.append(hit != std::end(kCp1252High)
                         ? static_cast<char>(0x80 + (hit - std::begin(kCp1252High)))
                         : '?');
    }
    return bytes;
}

} // namespace HlpCodec

namespace
{

// What the Symbol face draws at 0x20..0xFF; 0 where it draws nothing of its own.
constexpr char32_t kSymbol[224] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B,
    0x007C, 0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD, 0};

// What the Wingdings face draws at 0x20..0xFF; 0 where no character is known for it.
constexpr char32_t kWingdings[224] = {
    // 0x20
    0x0020, 0x1F589, 0x2702, 0x2701, 0x1F453, 0x1F56D, 0x1F56E, 0x1F56F, 0x1F57F, 0x2706, 0x1F582,
    0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED,
    // 0x30
    0x1F4C1, 0x1F4C2, 0x1F4C4, 0x1F5CF, 0x1F5D0, 0x1F5C4, 0x231B, 0x1F5AE, 0x1F5B0, 0x1F5B2,
    0x1F5B3, 0x1F5B4, 0x1F5AB, 0x1F5AC, 0x2707, 0x270D,
    // 0x40
    0x1F58E, 0x270C, 0x1F44C, 0x1F44D, 0x1F44E, 0x261C, 0x261E, 0x261D, 0x261F, 0x1F590, 0x263A,
    0x1F610, 0x2639, 0x1F4A3, 0x2620, 0x1F3F3,
    // 0x50
    0x1F3F1, 0x2708, 0x263C, 0x1F4A7, 0x2744, 0x1F546, 0x271E, 0x1F548, 0x2720, 0x2721, 0x262A,
    0x262F, 0x0950, 0x2638, 0x2648, 0x2649,
    // 0x60
    0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F, 0x2650, 0x2651, 0x2652, 0x2653, 0x1F670,
    0x1F675, 0x25CF, 0x1F53E, 0x25A0, 0x25A1,
    // 0x70
    0x1F790, 0x2751, 0x2752, 0x2B27, 0x29EB, 0x25C6, 0x2756, 0x2B25, 0x2327, 0x2BB9, 0x2318,
    0x1F3F5, 0x1F3F6, 0x1F676, 0x1F677, 0,
    // 0x80
    0x24EA, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, 0x2467, 0x2468, 0x2469, 0x24FF,
    0x2776, 0x2777, 0x2778, 0x2779,
    // 0x90
    0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F, 0x1F662, 0x1F660, 0x1F661, 0x1F663, 0x1F65E,
    0x1F65C, 0x1F65D, 0x1F65F, 0x00B7, 0x2022,
    // 0xA0
    0x25AA, 0x26AA, 0x1F786, 0x1F788, 0x25C9, 0x25CE, 0x1F53F, 0x25AA, 0x25FB, 0x1F7C2, 0x2726,
    0x2605, 0x2736, 0x2734, 0x2739, 0x2735,
    // 0xB0
    0x2BD0, 0x2316, 0x27E1, 0x2311, 0x2BD1, 0x272A, 0x2730, 0x1F550, 0x1F551, 0x1F552, 0x1F553,
    0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558,
    // 0xC0
    0x1F559, 0x1F55A, 0x1F55B, 0x2BB0, 0x2BB1, 0x2BB2, 0x2BB3, 0x2BB4, 0x2BB5, 0x2BB6, 0x2BB7,
    0x1F668, 0x1F66A, 0x1F669, 0x1F66B, 0x1F66C,
    // 0xD0
    0x1F66E, 0x1F66D, 0x1F66F, 0, 0, 0x232B, 0x2326, 0x2B98, 0x2B9A, 0x2B99, 0x2B9B, 0x2B88, 0x2B8A,
    0x2B89, 0x2B8B, 0x1F868,
    // 0xE0
    0x1F86A, 0x1F869, 0x1F86B, 0x1F86C, 0x1F86D, 0x1F86F, 0x1F86E, 0x1F878, 0x1F87A, 0x1F879,
    0x1F87B, 0x1F87C, 0x1F87D, 0x1F87F, 0x1F87E, 0x21E6,
    // 0xF0
    0x21E8, 0x21E7, 0x21E9, 0x2B04, 0x21F3, 0x2B00, 0x2B01, 0x2B03, 0x2B02, 0x1F8AC, 0x1F8AD,
    0x1F5F6, 0x2714, 0x1F5F7, 0x1F5F9, 0};

} // namespace

QString HlpCodec::DecodeText(QByteArrayView bytes, HlpFont::Charset charset)
{
    if (charset == HlpFont::Charset::Ansi)
        return DecodeAnsi(bytes);
    const char32_t* table = charset == HlpFont::Charset::Symbol ? kSymbol : kWingdings;
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const uchar c = static_cast<uchar>(byte);
        const char32_t mapped = c >= 0x20 ? table[c - 0x20] : 0;
        if (mapped != 0)
            text += QString::fromUcs4(&mapped, 1);
        else
            text += DecodeAnsi(QByteArrayView(&byte, 1));
    }
    return text;
}

namespace
{

// Reads one macro of a hotspot's macro string from pos: its name and its arguments, with
// the quotes ("..." or `...') taken off. Returns false at the end of the string or when
// the macro is malformed; pos then stands after it.
bool NextMacro(const QString& text, qsizetype& pos, QString* name, QStringList* args)
{
    while (pos < text.size() &&
           (text[pos].isSpace() || text[pos] == QLatin1Char(';') || text[pos] == QLatin1Char(':')))
        ++pos;
    if (pos < text.size() && text[pos] == QLatin1Char('!'))
        ++pos;
    const qsizetype start = pos;
    while (pos < text.size() && (text[pos].isLetterOrNumber() || text[pos] == QLatin1Char('_')))
        ++pos;
    *name = text.mid(start, pos - start);
    args->clear();
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    if (name->isEmpty() || pos >= text.size() || text[pos] != QLatin1Char('('))
        return false;
    ++pos;
    QString arg;
    int depth = 0;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('\'');
            while (pos < text.size() && text[pos] != close) {
                if (text[pos] == QLatin1Char('\\') && pos + 1 < text.size())
                    ++pos;
                arg += text[pos++];
            }
            ++pos; // the closing quote
        } else if (c == QLatin1Char('(')) {
            ++depth;
            arg += c;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
            arg += c;
        } else if (c == QLatin1Char(')')) {
            args->append(arg.trimmed());
            return true;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args->append(arg.trimmed());
            arg.clear();
        } else {
            arg += c;
        }
    }
    return false;
}

} // namespace

std::optional<HlpCodec::KeywordLink> HlpCodec::ParseKeywordLink(QByteArrayView macro)
{
    const QString text = DecodeAnsi(macro);
    qsizetype pos = 0;
    QString name;
    QStringList args;
    while (pos < text.size()) {
        const qsizetype before = pos;
        const bool read = NextMacro(text, pos, &name, &args);
        if (read && !args.isEmpty()) {
            const QString lower = name.toLower();
            const bool a = lower == QLatin1String("alink") || lower == QLatin1String("al");
            const bool k = lower == QLatin1String("klink") || lower == QLatin1String("kl");
            if (a || k) {
                KeywordLink link;
                link.associative = a;
                for (const QString& keyword : args.front().split(QLatin1Char(';'))) {
                    if (!keyword.trimmed().isEmpty())
                        link.keywords.append(keyword.trimmed());
                }
                if (!link.keywords.isEmpty())
                    return link;
            }
        }
        if (!read) {
            // Past the malformed one: the next separator outside quotes.
            while (pos < text.size() && text[pos] != QLatin1Char(';') &&
                   text[pos] != QLatin1Char(':'))
                ++pos;
        }
        if (pos <= before)
            ++pos;
    }
    return std::nullopt;
}
