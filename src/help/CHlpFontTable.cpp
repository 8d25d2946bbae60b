/*
 * Turns the bytes of a font file into a list of HlpFont, which topics refer to by position. Load
 * reads the face names first, then the descriptors, whose face numbers index those names, and
 * finally derives the character set from the face found. Descriptors come in two layouts, told
 * apart by where the face names begin. Damage past the header shortens or blanks what is read, but
 * Load still returns true.
 */
#include "CHlpFontTable.h"

#include "CByteReader.h"
#include "HlpCodec.h"

#include <QStringList>

namespace
{

constexpr qsizetype kOldDescriptorSize = 11;
constexpr qsizetype kNewDescriptorSize = 42;
constexpr quint16 kNewDescriptorsFrom = 12; // a face name offset at least this
constexpr int kBoldWeight = 600;

HlpFont::Family FamilyOf(int family)
{
    switch (family) {
    case 1:
        return HlpFont::Family::Modern;
    case 2:
        return HlpFont::Family::Roman;
    case 3:
        return HlpFont::Family::Swiss;
    case 4:
        return HlpFont::Family::Script;
    case 5:
        return HlpFont::Family::Decorative;
    default:
        return HlpFont::Family::Unknown;
    }
}

// The Windows LOGFONT pitch and family byte of the newer descriptors.
HlpFont::Family FamilyOfPitchAndFamily(int value)
{
    // The high four bits hold the family. When they name none, a low pair of 1 means fixed pitch
    // and counts as Modern, so 0x01 gives Modern and 0x02 gives Unknown.
    switch (value & 0xF0) {
    case 0x10:
        return HlpFont::Family::Roman;
    case 0x20:
        return HlpFont::Family::Swiss;
    case 0x30:
        return HlpFont::Family::Modern;
    case 0x40:
        return HlpFont::Family::Script;
    case 0x50:
        return HlpFont::Family::Decorative;
    default:
        return (value & 0x03) == 1 ? HlpFont::Family::Modern : HlpFont::Family::Unknown;
    }
}

quint32 Rgb(CByteReader& r)
{
    // Three statements keep the bytes in order, since the operands of | may be evaluated in any
    // order. Bytes 12 34 56 (hex) give 0x123456.
    const quint32 red = r.U8();
    const quint32 green = r.U8();
    const quint32 blue = r.U8();
    return (red << 16) | (green << 8) | blue;
}

} // namespace

bool HlpFont::FixedPitch() const
{
    // Names must match whole, apart from case and outer spaces; the Modern family is enough
    // without a known name.
    static const QStringList fixedFaces = {
        QStringLiteral("courier"),        QStringLiteral("courier new"),
        QStringLiteral("lucida console"), QStringLiteral("consolas"),
        QStringLiteral("terminal"),       QStringLiteral("fixedsys"),
        QStringLiteral("monospace"),      QStringLiteral("andale mono"),
        QStringLiteral("letter gothic")};
    return family == Family::Modern || fixedFaces.contains(face.trimmed().toLower());
}

HlpFont::Charset CHlpFontTable::CharsetOf(const QString& face)
{
    const QString name = face.trimmed().toLower();
    if (name == QLatin1String("symbol"))
        return HlpFont::Charset::Symbol;
    if (name == QLatin1String("wingdings"))
        return HlpFont::Charset::Wingdings;
    return HlpFont::Charset::Ansi;
}

bool CHlpFontTable::Load(QByteArrayView fontFile)
{
    *this = CHlpFontTable();
    CByteReader r(fontFile);
    const quint16 faceCount = r.U16();
    const quint16 descriptorCount = r.U16();
    const quint16 facesAt = r.U16();
    const quint16 descriptorsAt = r.U16();
    if (!r.Ok() || descriptorsAt < facesAt) {
        m_damaged = true;
        return false;
    }
    QStringList faces;
    // Faces sit in equal slots that fill the space up to the descriptors: 5 faces between offsets
    // 8 and 168 get 32 bytes each, and face 2 starts at 72. A count of zero skips the division.
    const qsizetype faceSize = faceCount > 0 ? (descriptorsAt - facesAt) / faceCount : 0;
    for (int i = 0; i < faceCount && faceSize > 0; ++i) {
        const qsizetype at = facesAt + qsizetype(i) * faceSize;
        if (at + faceSize > fontFile.size()) {
            m_damaged = true;
            break;
        }
        QByteArrayView name = fontFile.sliced(at, faceSize);
        const qsizetype nul = name.indexOf('\0');
        if (nul >= 0)
            name = name.first(nul);
        // Media viewer files add ",<table>" to the name.
        faces.append(HlpCodec::DecodeAnsi(name).section(QLatin1Char(','), 0, 0));
    }
    // The header read above takes 8 bytes, so names starting right behind it mean the old layout;
    // a longer header, from 12 on, means the newer one.
    const bool newer = facesAt >= kNewDescriptorsFrom;
    const qsizetype size = newer ? kNewDescriptorSize : kOldDescriptorSize;
    for (int i = 0; i < descriptorCount; ++i) {
        const qsizetype at = descriptorsAt + qsizetype(i) * size;
        if (at + size > fontFile.size()) {
            m_damaged = true;
            break;
        }
        CByteReader d(fontFile.sliced(at, size));
        HlpFont font;
        int face = 0;
        if (!newer) {
            // The old layout uses 8 of its 11 bytes here; the rest stay unread.
            const quint8 attributes = d.U8();
            font.halfPoints = d.U8();
            font.family = FamilyOf(d.U8());
            face = d.U16();
            font.colour = Rgb(d);
            font.bold = attributes & 0x01;
            font.italic = attributes & 0x02;
            font.underline = attributes & 0x04;
            font.strikeOut = attributes & 0x08;
            font.doubleUnderline = attributes & 0x10;
            font.smallCaps = attributes & 0x20;
        } else {
            // The reads and skips below must add up to the 42 bytes of a descriptor, or every
            // later field shifts.
            d.U8();
            face = d.I16();
            font.colour = Rgb(d);
            d.Skip(3 + 5);
            const qint32 height = d.I32(); // twips
            d.Skip(12);
            font.bold = d.I16() >= kBoldWeight;
            d.Skip(2);
            font.italic = d.U8();
            font.underline = d.U8();
            font.strikeOut = d.U8();
            font.doubleUnderline = d.U8();
            font.smallCaps = d.U8();
            d.Skip(2);
            font.family = FamilyOfPitchAndFamily(d.U8());
            // A half point is 10 twips, and the sign of the height is dropped: -240 gives 24 half
            // points, which is 12 points.
            font.halfPoints = std::clamp(std::abs(height) / 10, 2, 400);
        }
        // A face number without a name leaves the face empty, but the font is still added so that
        // later fonts keep their numbers.
        if (face >= 0 && face < faces.size())
            font.face = faces[face];
        // Old descriptors can hold a size of 0, which becomes 2 here.
        font.halfPoints = std::clamp(font.halfPoints, 2, 400);
        font.charset = CharsetOf(font.face);
        m_fonts.push_back(font);
    }
    return true;
}
