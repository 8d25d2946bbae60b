#include "CHlpPicture.h"

#include "CByteReader.h"
#include "HlpCodec.h"

namespace
{

enum PictureType : quint8 { kDeviceDependent = 5, kDeviceIndependent = 6 };
enum Packing : quint8 { kStored = 0, kRunLength = 1, kLz77 = 2, kLz77ThenRunLength = 3 };
constexpr qsizetype kHotspotRecordSize = 15;
constexpr quint32 kOpaque = 0xFF000000u;

HlpHotspot::Kind HotspotKind(quint8 id)
{
    switch (id) {
    case 0xE3:
    case 0xE7:
        return HlpHotspot::Jump;
    case 0xE2:
    case 0xE6:
        return HlpHotspot::Popup;
    case 0xC8:
    case 0xCC:
        return HlpHotspot::Macro;
    default:
        return HlpHotspot::Other;
    }
}

std::vector<HlpHotspot> ReadHotspots(QByteArrayView data, int width, int height)
{
    std::vector<HlpHotspot> records;
    CByteReader r(data);
    r.U8(); // always 1
    const quint16 count = r.U16();
    const quint32 macroDataSize = r.U32();
    for (int i = 0; i < count && r.Remaining() >= kHotspotRecordSize; ++i) {
        HlpHotspot hotspot;
        hotspot.kind = HotspotKind(r.U8());
        r.Skip(2);
        hotspot.x = r.U16();
        hotspot.y = r.U16();
        hotspot.width = r.U16();
        hotspot.height = r.U16();
        hotspot.contextHash = r.U32();
        records.push_back(hotspot);
    }
    // After the records, the macro data, then two strings for each hotspot: its name, and
    // its context name or, for a macro hotspot, the macro. The records hold all the rest.
    if (records.size() == count && r.Skip(qsizetype(macroDataSize))) {
        for (HlpHotspot& hotspot : records) {
            r.StringZ();
            const QByteArray target = r.StringZ();
            if (!r.Ok())
                break;
            if (hotspot.kind == HlpHotspot::Macro)
                hotspot.macro = target;
        }
    }
    std::vector<HlpHotspot> hotspots;
    for (HlpHotspot& hotspot : records) {
        if (hotspot.x < width && hotspot.y < height && hotspot.width > 0 && hotspot.height > 0)
            hotspots.push_back(std::move(hotspot));
    }
    return hotspots;
}

} // namespace

// For example 0x83 a b c gives a b c, and 0x03 x gives x x x. A count of zero adds nothing but
// still consumes its bytes, so the loop moves on. *damaged is only ever set, not cleared, which
// lets Decode pass one flag through several steps.
QByteArray CHlpPicture::ExpandRunLength(QByteArrayView input, qsizetype maxOutput, bool* damaged)
{
    QByteArray out;
    qsizetype pos = 0;
    while (pos < input.size() && out.size() < maxOutput) {
        const quint8 n = static_cast<quint8>(input[pos++]);
        const qsizetype room = maxOutput - out.size();
        if (n & 0x80) {
            const qsizetype count = n & 0x7F;
            if (pos + count > input.size() && damaged)
                *damaged = true;
            // Clamped three ways: to the run, to the input left and to the output left. After a
            // cut-off run pos lies beyond the input, which ends the loop.
            out.append(input.sliced(pos, std::min({count, input.size() - pos, room})));
            pos += count;
        } else {
            if (pos >= input.size()) {
                if (damaged)
                    *damaged = true;
                break;
            }
            out.append(std::min<qsizetype>(n, room), input[pos++]);
        }
    }
    return out;
}

HlpPicture CHlpPicture::Decode(QByteArrayView data, bool* damaged)
{
    bool bad = false;
    CByteReader header(data);
    header.U16(); // the kind of picture file; not to be trusted
    const quint16 count = header.U16();
    for (int index = 0; index < count && header.Ok(); ++index) {
        const quint32 offset = header.U32();
        // A bad offset ends the walk, while a bad bitmap header further down only moves on to the
        // next entry.
        if (!header.Ok() || offset >= quint32(data.size())) {
            bad = true;
            break;
        }
        // The offsets inside a picture's header count from the start of that picture, so
        // everything below works on this slice.
        const QByteArrayView picture = data.sliced(offset);
        CByteReader r(picture);
        const quint8 type = r.U8();
        const quint8 packing = r.U8();
        if (type != kDeviceDependent && type != kDeviceIndependent)
            continue;        // a metafile
        r.CompressedULong(); // dots per inch, across
        r.CompressedULong(); // and down
        const quint16 planes = r.CompressedUShort();
        const quint16 bitCount = r.CompressedUShort();
        const quint32 width = r.CompressedULong();
        const quint32 height = r.CompressedULong();
        const quint32 colorsUsed = r.CompressedULong();
        r.CompressedULong(); // important colours
        const quint32 packedSize = r.CompressedULong();
        const quint32 hotspotSize = r.CompressedULong();
        const quint32 bitsAt = r.U32();
        const quint32 hotspotsAt = r.U32();
        const int bits = bitCount * std::max<int>(planes, 1);
        // The pixel limit also bounds the buffers: a row takes at most 4 bytes a pixel, so the
        // unpacked bits stay within 64 MiB.
        if (!r.Ok() || width == 0 || height == 0 || qint64(width) * height > kMaxPixels ||
            (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) ||
            packing > kLz77ThenRunLength) {
            bad = true;
            continue;
        }
        // The colours: a device independent bitmap carries its own (blue, green, red,
        // unused); a device dependent one of one bit is black on white.
        std::vector<quint32> palette;
        if (bits <= 8) {
            const quint32 entries =
                colorsUsed == 0 ? (1u << bits) : std::min<quint32>(colorsUsed, 1u << bits);
            if (type == kDeviceIndependent) {
                for (quint32 i = 0; i < entries; ++i) {
                    const quint32 blue = r.U8();
                    const quint32 green = r.U8();
                    const quint32 red = r.U8();
                    r.U8();
                    palette.push_back(kOpaque | (red << 16) | (green << 8) | blue);
                }
            } else {
                // No colours are read for this type; a grey ramp stands in. With 4 bits the step
                // is 255 / 15 = 17, so index 3 becomes grey 51.
                for (quint32 i = 0; i < (1u << bits); ++i) {
                    const quint32 grey = bits == 1 ? (i ? 0xFF : 0) : i * 255 / ((1u << bits) - 1);
                    palette.push_back(kOpaque | (grey << 16) | (grey << 8) | grey);
                }
            }
            // Fills the table up to every index the bits can form. Without it a 4-bit pixel of
            // value 15 would read past a palette of 10 colours.
            palette.resize(1u << bits, kOpaque | 0xFFFFFF);
            if (!r.Ok()) {
                bad = true;
                continue;
            }
        }
        const bool bottomUp = type == kDeviceIndependent;
        // Rows are padded to 4 bytes in the independent kind and to 2 in the dependent one: 10
        // pixels of 1 bit take 4 bytes or 2.
        const qsizetype stride = bottomUp ? ((qsizetype(width) * bits + 31) / 32) * 4
                                          : ((qsizetype(width) * bits + 15) / 16) * 2;
        const qsizetype size = stride * height;
        if (bitsAt >= quint32(picture.size())) {
            bad = true;
            continue;
        }
        const QByteArrayView stored =
            picture.sliced(bitsAt, std::min<qsizetype>(packedSize, picture.size() - bitsAt));
        if (stored.size() < qsizetype(packedSize))
            bad = true;
        QByteArray pixels;
        switch (packing) {
        case kStored:
            pixels = stored.first(std::min(stored.size(), size)).toByteArray();
            break;
        case kRunLength:
            pixels = ExpandRunLength(stored, size, &bad);
            break;
        case kLz77:
            pixels = HlpCodec::DecompressLz77(stored, size, &bad);
            break;
        case kLz77ThenRunLength:
            // LZ77 is undone first. Its output may be twice the image size because run-length data
            // can spend two bytes on one, as in 0x01 x.
            pixels = ExpandRunLength(HlpCodec::DecompressLz77(stored, size * 2, &bad), size, &bad);
            break;
        }
        if (pixels.size() < size) {
            bad = true;
            // The pixel loop below reads full rows without checking, so the buffer must be
            // complete. In a bitmap with a palette these bytes select the last entry.
            pixels.append(size - pixels.size(), char(0xFF));
        }

        HlpPicture out;
        out.width = int(width);
        out.height = int(height);
        out.pixels.resize(size_t(width) * height);
        const auto* bytes = reinterpret_cast<const uchar*>(pixels.constData());
        for (quint32 y = 0; y < height; ++y) {
            // Independent bitmaps store the bottom row first: with a height of 3, output row 0
            // comes from stored row 2.
            const uchar* row = bytes + stride * (bottomUp ? height - 1 - y : y);
            quint32* target = &out.pixels[size_t(y) * width];
            for (quint32 x = 0; x < width; ++x) {
                switch (bits) {
                case 1:
                    // The leftmost pixel is the top bit: x = 9 reads byte 1, shifted by 6.
                    target[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    target[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
                    break;
                case 8:
                    target[x] = palette[row[x]];
                    break;
                default: {
                    const uchar* p = row + x * (bits / 8);
                    target[x] = kOpaque | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | p[0];
                    break;
                }
                }
            }
        }
        // Hotspots that lie outside the data are left out without marking the picture damaged.
        if (hotspotSize > 0 && hotspotsAt > 0 && hotspotsAt < quint32(picture.size()))
            out.hotspots = ReadHotspots(
                picture.sliced(hotspotsAt,
                               std::min<qsizetype>(hotspotSize, picture.size() - hotspotsAt)),
                out.width, out.height);
        if (damaged)
            *damaged = bad;
        return out;
    }
    if (damaged)
        *damaged = bad;
    return {};
}
