// The WinHelp file reader on arbitrary bytes: the bytes as a help file (its topics read as
// text, rich text and laid-out content), as its contents file, as phrase tables, as a font
// table, as a picture and as LZ77 data. It may find nothing, never crash or hang.

#include "help/CHlpContentsFile.h"
#include "help/CHlpFile.h"
#include "help/CHlpFontTable.h"
#include "help/CHlpPhrases.h"
#include "help/CHlpPicture.h"
#include "help/HlpCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    CHlpFile help;
    QString error;
    if (help.Load(bytes, bytes, &error)) {
        for (const QString& keyword : help.Keywords()) {
            for (const int topic : help.TopicsForKeyword(keyword)) {
                if (topic < 0 || topic >= help.TopicCount())
                    __builtin_trap();
            }
        }
        for (int topic = 0; topic < help.TopicCount(); ++topic) {
            help.TopicTitle(topic);
            help.TopicText(topic);
            help.TopicHtml(topic);
            const HlpTopicContent content = help.TopicContent(topic);
            for (const HlpItem& item : content.items) {
                if (item.kind == HlpItem::Picture && item.value >= int(content.pictures.size()))
                    __builtin_trap();
            }
        }
    }

    CHlpContentsFile contents;
    contents.Parse(bytes);

    const qsizetype half = bytes.size() / 2;
    CHlpPhrases phrases;
    if (phrases.LoadClassic(bytes, true))
        phrases.Expand(bytes, 1 << 16);
    if (phrases.LoadHall(QByteArrayView(bytes).first(half), QByteArrayView(bytes).sliced(half)))
        phrases.Expand(bytes, 1 << 16);

    CHlpFontTable fonts;
    fonts.Load(bytes);
    HlpCodec::DecodeText(bytes, HlpFont::Charset::Wingdings);
    const HlpPicture picture = CHlpPicture::Decode(bytes);
    if (picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        __builtin_trap();

    bool damaged = false;
    if (HlpCodec::DecompressLz77(bytes, 1 << 16, &damaged).size() > (1 << 16))
        __builtin_trap();
    return 0;
}
