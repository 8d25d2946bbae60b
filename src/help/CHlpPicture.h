#pragma once

// The pictures of a help file, in the format its picture tools write (segmented
// hypergraphics, multiple resolution bitmaps): a list of pictures, each a bitmap (device
// dependent or independent, 1 to 32 bits a pixel) or a metafile, its bits stored as
// they are, run-length packed, LZ77 packed or both, with the hotspots on it. Bitmaps are
// decoded to pixels; metafiles are not shown.

#include "HlpTopicContent.h"

#include <QByteArray>
#include <QByteArrayView>

class CHlpPicture
{
public:
    // Pictures larger than this are not decoded.
    static constexpr qint64 kMaxPixels = 16LL * 1024 * 1024;

    // The first bitmap of the picture that can be read; a null picture when there is
    // none. *damaged tells that bits were missing (they are shown white).
    static HlpPicture Decode(QByteArrayView data, bool* damaged = nullptr);

    // Run-length packing: a byte n with the top bit set copies n & 0x7F bytes, else the
    // next byte is repeated n times.
    static QByteArray ExpandRunLength(QByteArrayView input, qsizetype maxOutput,
                                      bool* damaged = nullptr);
};
