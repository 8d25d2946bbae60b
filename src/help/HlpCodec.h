#pragma once

// Small codecs of the WinHelp file format: the LZ77 block compression, the hash of
// context names, and the 8-bit ANSI text (Windows code page 1252) of help files.

#include "HlpTopicContent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace HlpCodec
{

// Expands LZ77 data: each flag byte, read from its least significant bit, tells whether a
// literal byte or a 16-bit pair (12 bits distance - 1, 4 bits length - 3) follows. Output
// stops at maxOutput bytes. A back reference to before the start marks the data damaged
// and ends the expansion there.
QByteArray DecompressLz77(QByteArrayView input, qsizetype maxOutput, bool* damaged = nullptr);

// The hash under which |CONTEXT stores a context name (case does not matter).
quint32 ContextHash(QByteArrayView contextName);

// Text of the help file, in the Windows ANSI code page.
QString DecodeAnsi(QByteArrayView bytes);
QByteArray EncodeAnsi(const QString& text);
// Text in a font: the symbol faces draw other characters at the places of letters.
QString DecodeText(QByteArrayView bytes, HlpFont::Charset charset);

} // namespace HlpCodec
