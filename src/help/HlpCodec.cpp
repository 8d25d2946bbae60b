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
