#pragma once

// Small codecs of the WinHelp file format: the LZ77 block compression, the hash of
// context names, and the 8-bit ANSI text (Windows code page 1252) of help files.

#include "HlpTopicContent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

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

// The keywords a hotspot's ALink or KLink macro (AL, KL) lists, whose topics it offers:
// ALink("see-also;printing", 2) lists the topics of the A-keywords see-also and printing.
// Nothing for any other macro. Several macros of one hotspot (separated by ';' or ':')
// give the first keyword link among them.
struct KeywordLink {
    bool associative = false; // A-keywords (|AWBTREE); else the index's K-keywords
    QStringList keywords;
};
std::optional<KeywordLink> ParseKeywordLink(QByteArrayView macro);

} // namespace HlpCodec
