#pragma once

// A topic of a help file as its author formatted it, for a viewer to lay out: the fonts
// of the file, the topic's paragraphs with their indents and tab stops, tables, pictures
// (decoded to pixels) with their hotspots, and links. Lengths are in the help file's
// units: half points (1/144 inch).

#include <QByteArray>
#include <QString>
#include <vector>

struct HlpFont {
    enum class Family { Unknown, Modern, Roman, Swiss, Script, Decorative };
    enum class Charset { Ansi, Symbol, Wingdings };
    QString face;
    Family family = Family::Unknown;
    int halfPoints = 20;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool doubleUnderline = false;
    bool smallCaps = false;
    quint32 colour = 0; // 0xRRGGBB
    Charset charset = Charset::Ansi;

    // A face whose characters are all of one width: the modern family, or a known face.
    bool FixedPitch() const;
};

struct HlpTabStop {
    enum Type { Left, Right, Centre };
    int position = 0;
    Type type = Left;
};

struct HlpParagraphFormat {
    enum Alignment { Left, Right, Centre };
    int spaceAbove = 0;
    int spaceBelow = 0;
    int spaceLines = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0;
    Alignment alignment = Left;
    std::vector<HlpTabStop> tabs;
};

struct HlpHotspot {
    enum Kind { Other, Jump, Popup, Macro }; // other files are not followed
    int x = 0, y = 0, width = 0, height = 0; // in the picture's pixels
    Kind kind = Other;
    quint32 contextHash = 0;
    QByteArray macro; // a macro hotspot's macro, never run
    // "topic:N" or "popup:N"; for an ALink or KLink macro "alink:a;b" or "klink:a;b";
    // empty: not followed
    QString link;
};

struct HlpPicture {
    int width = 0;
    int height = 0;
    std::vector<quint32> pixels; // 0xAARRGGBB, the top row first
    std::vector<HlpHotspot> hotspots;
    bool IsNull() const { return pixels.empty(); }
};

struct HlpItem {
    enum Kind {
        Paragraph, // the format of the paragraphs that follow
        Text,      // text in font
        Tab,
        LineBreak,
        ParagraphEnd,
        TableBegin, // columns: the widths of the table's columns
        Cell,       // value: its column; a column not after the last starts a row
        TableEnd,
        Picture,   // value: the picture of the content, -1 when it could not be read
        LinkBegin, // link: "topic:N" or "popup:N"
        LinkEnd
    };
    Kind kind = Text;
    QString text;
    int font = -1;
    int value = -1;
    QString link;
    HlpParagraphFormat format;
    std::vector<int> columns;
};

struct HlpTopicContent {
    std::vector<HlpFont> fonts;
    std::vector<HlpItem> items;
    std::vector<HlpPicture> pictures;
    bool damaged = false; // part of the topic could not be read
};
