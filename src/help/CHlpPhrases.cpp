/*
 * Loads a table of phrases and uses it to expand compressed topic text. LoadClassic and LoadHall
 * each reset the object, then fill one text buffer and a list of start and length pairs into it,
 * and record the scheme that Expand later follows. Phrases are addressed by index, so a broken one
 * is kept as an empty entry rather than dropped. One of the loaders has to succeed before Expand
 * can resolve phrase codes.
 */
#include "CHlpPhrases.h"

#include "CByteReader.h"
#include "HlpCodec.h"

#include <algorithm>

namespace
{

constexpr quint16 kPhrasesMagic = 0x0100;
constexpr quint16 kMediaViewPhrasesMagic = 0x0800;
constexpr qsizetype kMediaViewReserved = 30;
constexpr qsizetype kHallHeaderSize = 28;
// An LZ77 stream never expands more than about six times; sizes from the file beyond
// that are not believed.
constexpr qsizetype kLz77Expansion = 9;

// Reads bits from the least significant end of each byte, the order of the 32-bit words in
// which the compiler packs them.
class CBitReader
{
public:
    CBitReader(QByteArrayView data, qsizetype startByte) : m_data(data), m_bit(startByte * 8) {}
    bool Ok() const { return m_ok; }
    // Past the end this returns false and Ok stays false, so loops waiting for a clear bit still
    // finish. A byte of 0x05 yields 1, 0, 1 and then zeros.
    bool Bit()
    {
        if (m_bit >= m_data.size() * 8) {
            m_ok = false;
            return false;
        }
        const auto byte = static_cast<unsigned char>(m_data[m_bit / 8]);
        const bool set = (byte >> (m_bit % 8)) & 1;
        ++m_bit;
        return set;
    }
    qsizetype BitsLeft() const { return std::max<qsizetype>(0, m_data.size() * 8 - m_bit); }

private:
    QByteArrayView m_data;
    qsizetype m_bit;
    bool m_ok = true;
};

} // namespace

bool CHlpPhrases::LoadClassic(QByteArrayView phrasesFile, bool lz77)
{
    *this = CHlpPhrases();
    CByteReader r(phrasesFile);
    quint16 count = r.U16();
    quint16 magic = r.U16();
    // Here the first word is a marker and the count follows it. An ordinary file with 2048 phrases
    // also starts with 0x0800, but its next word is the usual magic, so it is not mistaken for
    // this kind.
    if (count == kMediaViewPhrasesMagic && magic != kPhrasesMagic) {
        count = magic;
        magic = r.U16();
        r.Skip(4 + kMediaViewReserved);
        lz77 = true;
    } else if (lz77) {
        r.Skip(4); // the size of the phrase text once expanded; the text's own end is used
    }
    if (!r.Ok() || magic != kPhrasesMagic)
        return false;
    std::vector<quint16> offsets;
    // The reservation is bounded by the bytes present, so a large count in a short file costs
    // little memory.
    offsets.reserve(std::min<qsizetype>(count + 1, r.Remaining() / 2));
    // One offset more than there are phrases, because each phrase ends where the next begins.
    for (int i = 0; i <= count && r.Ok(); ++i)
        offsets.push_back(r.U16());
    if (!r.Ok())
        return false;
    const QByteArrayView rest = r.Bytes(r.Remaining());
    bool lzDamaged = false;
    m_text = lz77 ? HlpCodec::DecompressLz77(rest, rest.size() * kLz77Expansion + 16, &lzDamaged)
                  : rest.toByteArray();
    m_damaged = lzDamaged;
    // Offsets count from the start of the offset table, which the text follows.
    const qsizetype base = offsets.front();
    m_phrases.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qsizetype start = offsets[i] - base;
        const qsizetype end = offsets[i + 1] - base;
        if (start < 0 || end < start || end > m_text.size()) {
            m_damaged = true;
            m_phrases.emplace_back(0, 0);
            continue;
        }
        m_phrases.emplace_back(start, end - start);
    }
    m_scheme = Scheme::Classic;
    return true;
}

bool CHlpPhrases::LoadHall(QByteArrayView phrIndexFile, QByteArrayView phrImageFile)
{
    *this = CHlpPhrases();
    CByteReader r(phrIndexFile);
    r.U32(); // magic
    const quint32 count = r.U32();
    r.U32(); // size of the bit data
    const quint32 imageSize = r.U32();
    const quint32 imageCompressedSize = r.U32();
    r.U32();
    const int bitCount = r.U16() & 0x0F;
    r.U16();
    if (!r.Ok())
        return false;

    // Each length takes at least one bit, so the bits that are there bound the count.
    CBitReader bits(phrIndexFile, kHallHeaderSize);
    // A count of 1000000 with 100 bytes of bits left is cut to 800.
    const qsizetype phrases = std::min<qsizetype>(count, bits.BitsLeft());
    std::vector<qsizetype> lengths;
    lengths.reserve(phrases);
    for (qsizetype i = 0; i < phrases && bits.Ok(); ++i) {
        // A unary count of 2^bitCount steps, then bitCount bits (at least one) of the rest.
        qsizetype n = 1;
        while (bits.Bit())
            n += qsizetype(1) << bitCount;
        if (bits.Bit())
            n += 1;
        for (int k = 1; k < bitCount && k < 5; ++k) {
            if (bits.Bit())
                n += qsizetype(1) << k;
        }
        // A length cut off by the end of the data is discarded, and the shortfall against count
        // marks the damage below.
        if (!bits.Ok())
            break;
        lengths.push_back(n);
    }
    if (static_cast<quint32>(lengths.size()) != count)
        m_damaged = true;

    bool lzDamaged = false;
    // Equal sizes mean the text is stored uncompressed.
    if (imageCompressedSize != imageSize) {
        const qsizetype limit =
            std::min<qsizetype>(imageSize, phrImageFile.size() * kLz77Expansion + 16);
        m_text = HlpCodec::DecompressLz77(phrImageFile, limit, &lzDamaged);
    } else {
        m_text =
            phrImageFile.first(std::min<qsizetype>(imageSize, phrImageFile.size())).toByteArray();
    }
    m_damaged = m_damaged || lzDamaged;

    qsizetype start = 0;
    m_phrases.reserve(lengths.size());
    for (const qsizetype n : lengths) {
        if (start + n > m_text.size()) {
            m_damaged = true;
            m_phrases.emplace_back(0, 0);
        } else {
            m_phrases.emplace_back(start, n);
        }
        // The start moves on even for a phrase that does not fit; as lengths are positive, all
        // later ones come out empty too.
        start += n;
    }
    m_scheme = Scheme::Hall;
    return true;
}

QByteArray CHlpPhrases::Phrase(qsizetype index) const
{
    if (index < 0 || index >= Count())
        return {};
    const auto [start, length] = m_phrases[static_cast<size_t>(index)];
    return m_text.mid(start, length);
}

// Appends as much of the phrase as fits. The output must not already exceed maxOutput, or the
// length passed on would be negative. An unknown index appends nothing and sets bad, which is
// never cleared here.
void CHlpPhrases::AppendPhrase(QByteArray& out, qsizetype index, qsizetype maxOutput,
                               bool* bad) const
{
    if (index < 0 || index >= Count()) {
        *bad = true;
        return;
    }
    const auto [start, length] = m_phrases[static_cast<size_t>(index)];
    out.append(m_text.constData() + start, std::min(length, maxOutput - out.size()));
}

QByteArray CHlpPhrases::Expand(QByteArrayView compressed, qsizetype maxOutput, bool* damaged) const
{
    QByteArray out;
    bool bad = false;
    const auto* in = reinterpret_cast<const unsigned char*>(compressed.data());
    const qsizetype size = compressed.size();
    out.reserve(std::min<qsizetype>(maxOutput, size * 4 + 16));
    qsizetype i = 0;
    if (m_scheme == Scheme::Classic) {
        while (i < size && out.size() < maxOutput) {
            const unsigned c = in[i++];
            // Only bytes 1 to 15 start a phrase code; the others, zero included, stand for
            // themselves.
            if (c == 0 || c > 15) {
                out.append(static_cast<char>(c));
                continue;
            }
            if (i >= size) {
                bad = true;
                break;
            }
            // The low bit of the code asks for a space after the phrase: bytes 2 and 7 give 263,
            // which is phrase 131 and a space.
            const unsigned code = 256 * (c - 1) + in[i++];
            if (code / 2 >= Count()) {
                bad = true;
                continue;
            }
            AppendPhrase(out, code / 2, maxOutput, &bad);
            if ((code & 1) && out.size() < maxOutput)
                out.append(' ');
        }
    } else if (m_scheme == Scheme::Hall) {
        while (i < size && out.size() < maxOutput) {
            const unsigned c = in[i++];
            // An even byte is a phrase from 0 to 127 on its own.
            if ((c & 1) == 0) {
                AppendPhrase(out, c / 2, maxOutput, &bad);
            } else if ((c & 3) == 1) {
                if (i >= size) {
                    bad = true;
                    break;
                }
                // Two-byte codes continue from phrase 128: bytes 5 and 10 give 128 + 256 + 10 =
                // 394.
                AppendPhrase(out, 128 + (c / 4) * 256 + in[i++], maxOutput, &bad);
            } else if ((c & 7) == 3) {
                // A run of 1 to 32 literal bytes: 0x13 copies the next 3. A run past the end of
                // the input copies what is there and counts as damage.
                const qsizetype n = c / 8 + 1;
                if (i + n > size)
                    bad = true;
                const qsizetype take = std::min({n, size - i, maxOutput - out.size()});
                out.append(reinterpret_cast<const char*>(in + i), take);
                i += std::min(n, size - i);
            } else {
                // What remains has its low three bits set and repeats a filler: 0x37 gives 4
                // spaces, 0x3F gives 4 zero bytes.
                const char fill = (c & 0x0F) == 0x07 ? ' ' : '\0';
                const qsizetype n = std::min<qsizetype>(c / 16 + 1, maxOutput - out.size());
                out.append(n, fill);
            }
        }
    } else {
        out = compressed.first(std::min(size, maxOutput)).toByteArray();
    }
    // Stopping at maxOutput is not reported as damage; only cut input and unknown phrases are.
    if (damaged)
        *damaged = bad;
    return out;
}
