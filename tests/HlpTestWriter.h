#pragma once

// Writes small WinHelp files for the tests: the container and its directory, |SYSTEM,
// |TOPIC (plain or LZ77 blocks, text plain or phrase compressed), the keyword index, the
// titles and the contexts. It writes what the help compilers write, in the simplest form
// that still exercises each part (several blocks, links across blocks, B+ trees of more
// than one page).

#include "help/HlpCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace HlpTestWriter
{

inline void Put16(QByteArray& b, int v)
{
    // Low byte first, and higher bits are dropped: 0x293B becomes 3B 29, and -1 becomes FF FF, the
    // mark for "no page" in the trees.
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void Put32(QByteArray& b, qint64 v)
{
    // The 64-bit parameter lets unsigned 32-bit values such as hashes and offsets through
    // unchanged; -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

inline void Set32(QByteArray& b, qsizetype at, qint64 v)
{
    // Overwrites in place and does not grow the array, so the four bytes must already be there. It
    // serves fields whose value is known only after later data is laid out.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A greedy LZ77 encoder of the help file flavour (12-bit distance, lengths 3 to 18) for
// in[start, ...): it stops when the output would pass capacity bytes or the input taken
// reaches maxInput bytes, and returns how much input it took. Back references stay
// inside what this call encodes, as each block of a help file is expanded on its own.
inline qsizetype CompressLz77Part(const QByteArray& in, qsizetype start, qsizetype capacity,
                                  qsizetype maxInput, QByteArray* out)
{
    const qsizetype end = std::min(in.size(), start + maxInput);
    // The search index: head holds the newest position for each key, and previous leads from a
    // position to the one before it with the same key. Positions in previous count from start,
    // those in head from the beginning of the input.
    std::vector<qsizetype> head(1 << 16, -1);
    std::vector<qsizetype> previous(size_t(std::max<qsizetype>(end - start, 0)), -1);
    // Different triples can share a key, so a chain only suggests candidates; the byte comparison
    // below decides the match.
    auto key = [&](qsizetype p) {
        return ((uchar(in[p]) << 8) ^ (uchar(in[p + 1]) << 4) ^ uchar(in[p + 2])) & 0xFFFF;
    };
    auto remember = [&](qsizetype p) {
        // A key reads three bytes, so the last two positions before end are not entered.
        if (p + 2 < end) {
            const int k = key(p);
            previous[size_t(p - start)] = head[size_t(k)];
            head[size_t(k)] = p;
        }
    };
    qsizetype i = start;
    qsizetype flagAt = -1;
    // Eight means that the current flag byte is full, so the first item opens a new one.
    int items = 8;
    while (i < end) {
        qsizetype bestLength = 0;
        qsizetype bestDistance = 0;
        if (i + 2 < end) {
            int tries = 0;
            // Chains run from near to far, so the search can stop at the first candidate over 4096
            // bytes back, the largest distance that fits 12 bits once one is subtracted. The limit
            // of 256 tries bounds the time on repetitive input.
            for (qsizetype p = head[size_t(key(i))]; p >= 0 && i - p <= 4096 && tries < 256;
                 p = previous[size_t(p - start)], ++tries) {
                qsizetype n = 0;
                // The match may run past i into the bytes it is itself producing. "aaaa" becomes
                // 02 61 00 00: a literal, then a pair of distance 1 and length 3.
                while (n < 18 && i + n < end && in[p + n] == in[i + n])
                    ++n;
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = i - p;
                }
            }
        }
        // An item that opens a group also pays for its flag byte; counting it here keeps the
        // output from passing capacity by one.
        const qsizetype groupCost = items == 8 ? 1 : 0;
        const bool pair = bestLength >= 3;
        if (out->size() + groupCost + (pair ? 2 : 1) > capacity) {
            if (!pair || out->size() + groupCost + 1 > capacity)
                break;
            bestLength = 0; // a literal still fits where a pair does not
        }
        if (items == 8) {
            flagAt = out->size();
            out->append('\0');
            items = 0;
        }
        if (bestLength >= 3) {
            (*out)[flagAt] = char(uchar((*out)[flagAt]) | (1u << items));
            // Length less 3 goes in the top four bits and distance less 1 in the lower twelve, so
            // length 18 at distance 4096 gives 0xFFFF.
            Put16(*out, int(((bestLength - 3) << 12) | (bestDistance - 1)));
            // The positions inside the match are entered too, so that later matches can start in
            // the middle of it.
            for (qsizetype k = 0; k < bestLength; ++k)
                remember(i + k);
            i += bestLength;
        } else {
            out->append(in[i]);
            remember(i);
            ++i;
        }
        ++items;
    }
    return i - start;
}

inline QByteArray CompressLz77(const QByteArray& in)
{
    // With no limit on the output the encoder takes all the input, so the count it returns is not
    // needed.
    QByteArray out;
    CompressLz77Part(in, 0, std::numeric_limits<qsizetype>::max(), in.size(), &out);
    return out;
}

// Selects both the codes that CompressPhrases writes and the files that HelpFile adds to explain
// them: |Phrases for Classic, |PhrIndex and |PhrImage for Hall.
enum class Phrases { None, Classic, Hall };

// Replaces the phrases in text by their codes.
inline QByteArray CompressPhrases(const QByteArray& text, const QList<QByteArray>& phrases,
                                  Phrases scheme)
{
    QByteArray out;
    QByteArray literals;
    // Only the Hall scheme gathers literals. A run of 1 to 32 bytes gets a prefix of its length
    // less one, shifted by three, with 3 in the low bits: five bytes get 0x23. The run must be
    // flushed before any other code is written, or the text would come out in the wrong order.
    auto flushLiterals = [&]() {
        for (qsizetype i = 0; i < literals.size(); i += 32) {
            const QByteArray run = literals.mid(i, 32);
            out.append(char(((run.size() - 1) << 3) | 3));
            out.append(run);
        }
        literals.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        int found = -1;
        // The longest phrase that matches here wins, and the first in the list among equals.
        // Phrases must not be empty, as an empty one matches without moving the position on.
        for (int p = 0; p < phrases.size(); ++p) {
            if (text.mid(i, phrases[p].size()) == phrases[p] &&
                (found < 0 || phrases[p].size() > phrases[found].size()))
                found = p;
        }
        if (scheme == Phrases::Classic) {
            if (found < 0) {
                out.append(text[i++]);
                continue;
            }
            i += phrases[found].size();
            // The lowest bit of the code stands for a space after the phrase, which is then
            // swallowed. Phrase 200 with a space has code 401 and is written as 02 91; the first
            // byte is at least 1, so it cannot be taken for a terminating zero.
            int code = found * 2;
            if (i < text.size() && text[i] == ' ') {
                ++code;
                ++i;
            }
            out.append(char((code >> 8) + 1));
            out.append(char(code & 0xFF));
            continue;
        }
        if (found >= 0) {
            flushLiterals();
            // The low bits of the first byte tell the Hall codes apart: an even byte is one of the
            // first 128 phrases, and 01 at the end starts a two-byte code. Phrase 5 is 0A; phrase
            // 500 leaves 372 after the subtraction and is 05 74.
            if (found < 128) {
                out.append(char(found * 2));
            } else {
                const int n = found - 128;
                out.append(char(((n / 256) << 2) | 1));
                out.append(char(n % 256));
            }
            i += phrases[found].size();
            continue;
        }
        const char c = text[i];
        // Runs of 2 to 16 spaces or zeros take one byte, with the length less one in the upper
        // half: five spaces are 0x47. A single one joins the literals.
        if (c == ' ' || c == '\0') {
            qsizetype n = 1;
            while (n < 16 && i + n < text.size() && text[i + n] == c)
                ++n;
            if (n >= 2) {
                flushLiterals();
                out.append(char(((n - 1) << 4) | (c == ' ' ? 0x07 : 0x0F)));
                i += n;
                continue;
            }
        }
        literals.append(c);
        ++i;
    }
    // The text may end in literals that no later code has flushed.
    flushLiterals();
    return out;
}

// |Phrases of help compiler 3.1 (text LZ77 compressed) or 3.0 (lz77 false).
inline QByteArray ClassicPhrasesFile(const QList<QByteArray>& phrases, bool lz77)
{
    QByteArray file;
    Put16(file, int(phrases.size()));
    Put16(file, 0x0100);
    QByteArray text;
    for (const QByteArray& p : phrases)
        text.append(p);
    if (lz77)
        Put32(file, text.size());
    // Offsets count from the start of the offset table, and there is one more than there are
    // phrases so that the last phrase has an end. "the" and "help" give 6, 9 and 13. They refer to
    // the unpacked text even when it is stored compressed.
    int offset = 2 * (int(phrases.size()) + 1);
    for (const QByteArray& p : phrases) {
        Put16(file, offset);
        offset += int(p.size());
    }
    Put16(file, offset);
    file.append(lz77 ? CompressLz77(text) : text);
    return file;
}

// |PhrIndex with the phrase lengths packed for bitCount, and |PhrImage (LZ77 when asked).
inline std::pair<QByteArray, QByteArray> HallPhraseFiles(const QList<QByteArray>& phrases,
                                                         int bitCount, bool compressImage)
{
    QByteArray image;
    for (const QByteArray& p : phrases)
        image.append(p);
    const QByteArray storedImage = compressImage ? CompressLz77(image) : image;

    QByteArray bits;
    qsizetype bit = 0;
    // Bits fill each byte from the lowest up, and a new byte is added when the previous one is
    // full.
    auto putBit = [&](bool set) {
        if (bit % 8 == 0)
            bits.append('\0');
        if (set)
            bits[bit / 8] = char(bits[bit / 8] | (1 << (bit % 8)));
        ++bit;
    };
    for (const QByteArray& p : phrases) {
        // The length less one is split in two: the part above bitCount as that many ones and a
        // zero, then the low bits, lowest first. With a bitCount of 3, length 12 leaves 11, which
        // is 1 times 8 plus 3, written 1 0 1 1 0. Phrases must therefore have at least one byte.
        const qsizetype rest = p.size() - 1;
        const qsizetype steps = rest >> bitCount;
        for (qsizetype s = 0; s < steps; ++s)
            putBit(true);
        putBit(false);
        const qsizetype low = rest & ((qsizetype(1) << bitCount) - 1);
        // The first low bit is written even when bitCount is 0, where it is always zero.
        putBit(low & 1);
        for (int k = 1; k < bitCount && k < 5; ++k)
            putBit((low >> k) & 1);
    }
    // The bit data is filled up to a multiple of four bytes, and its size in the index includes
    // this filling.
    while (bits.size() % 4)
        bits.append('\0');

    QByteArray index;
    Put32(index, 1);
    Put32(index, phrases.size());
    Put32(index, bits.size());
    // Both the unpacked and the stored size of the image are given; without compression they are
    // the same number.
    Put32(index, image.size());
    Put32(index, storedImage.size());
    Put32(index, 0);
    Put16(index, bitCount);
    Put16(index, 0x4A00);
    index.append(bits);
    return {index, storedImage};
}

// BTree keeps entries in the order given and does not look inside them. In the trees built here,
// each leaf entry begins with the bytes of its key.
struct BTreeEntry {
    QByteArray key;  // what an index page holds for the entry
    QByteArray leaf; // the whole leaf entry
};

// A B+ tree of the given page size; leaves first, then the index levels above them.
inline QByteArray BTree(const std::vector<BTreeEntry>& entries, const char* structure,
                        int pageSize = 2048, bool directory = false)
{
    std::vector<QByteArray> pages;
    struct Child {
        int page;
        QByteArray firstKey;
    };
    std::vector<Child> level;
    // Leaves.
    size_t next = 0;
    // The loop runs at least once, so a tree without entries still has one empty leaf as its root.
    // Each leaf entry must fit into pageSize less the 8-byte page header, as an entry is not split
    // and a larger one would never be placed.
    do {
        QByteArray body;
        int count = 0;
        QByteArray firstKey;
        while (next < entries.size() && 8 + body.size() + entries[next].leaf.size() <= pageSize) {
            if (count == 0)
                firstKey = entries[next].key;
            body.append(entries[next].leaf);
            ++count;
            ++next;
        }
        QByteArray page;
        Put16(page, int(pageSize - 8 - body.size()));
        Put16(page, count);
        Put16(page, 0); // previous, set below
        Put16(page, 0); // next, set below
        page.append(body);
        page.append(QByteArray(pageSize - page.size(), '\0'));
        level.push_back({int(pages.size()), firstKey});
        pages.push_back(page);
    } while (next < entries.size());
    // The neighbours are filled in after all leaves exist, since a page cannot know while it is
    // written whether another follows. -1 marks both ends of the chain.
    for (size_t i = 0; i < level.size(); ++i) {
        QByteArray& page = pages[size_t(level[i].page)];
        const int prev = i == 0 ? -1 : level[i - 1].page;
        const int nxt = i + 1 == level.size() ? -1 : level[i + 1].page;
        page[4] = char(prev & 0xFF);
        page[5] = char((prev >> 8) & 0xFF);
        page[6] = char(nxt & 0xFF);
        page[7] = char((nxt >> 8) & 0xFF);
    }
    int levels = 1;
    // Each pass builds one index level over the level below, until a single page, the root, is
    // left. A page must have room for at least one key beside its first child, or the levels would
    // not shrink.
    while (level.size() > 1) {
        std::vector<Child> upper;
        size_t i = 0;
        while (i < level.size()) {
            QByteArray body;
            int count = 0;
            // The first child of an index page stands in the header without a key; the others
            // follow as key and page number. Leaves 0, 1 and 2 that start with A, F and M give 0,
            // then F 1, then M 2.
            const Child first = level[i++];
            while (i < level.size() && 6 + body.size() + level[i].firstKey.size() + 2 <= pageSize) {
                body.append(level[i].firstKey);
                Put16(body, level[i].page);
                ++count;
                ++i;
            }
            QByteArray page;
            Put16(page, int(pageSize - 6 - body.size()));
            Put16(page, count);
            Put16(page, first.page);
            page.append(body);
            page.append(QByteArray(pageSize - page.size(), '\0'));
            // The page passes on the first key of its leftmost child, which the next level needs
            // to separate it from its left neighbour.
            upper.push_back({int(pages.size()), first.firstKey});
            pages.push_back(page);
        }
        level = upper;
        ++levels;
    }
    QByteArray tree;
    Put16(tree, 0x293B);
    Put16(tree, directory ? 0x0402 : 0x0002);
    Put16(tree, pageSize);
    QByteArray shape(structure);
    // The structure string is filled with zeros to a fixed 16 bytes, so it must not be longer than
    // that.
    shape.append(QByteArray(16 - shape.size(), '\0'));
    tree.append(shape);
    Put16(tree, 0);
    Put16(tree, 0);
    // After the loop only the root remains in level. It is also the last page written, as pages
    // are numbered from the leaves up.
    Put16(tree, level.front().page);
    Put16(tree, -1);
    Put16(tree, int(pages.size()));
    Put16(tree, levels);
    Put32(tree, qint64(entries.size()));
    for (const QByteArray& page : pages)
        tree.append(page);
    return tree;
}

// The container: header, the internal files, then the directory.
inline QByteArray Container(const std::map<QByteArray, QByteArray>& files)
{
    // Room for the header, which is filled in at the end, when the directory's position and the
    // total size are known.
    QByteArray out(16, '\0');
    std::vector<BTreeEntry> directory;
    // The map hands out the names in byte order, so the directory entries come out sorted without
    // further work.
    for (const auto& [name, data] : files) {
        BTreeEntry entry;
        entry.key = name + '\0';
        entry.leaf = name + '\0';
        // The entry points at the file's own header, so it has to take the size of out before that
        // header is written.
        Put32(entry.leaf, out.size());
        directory.push_back(entry);
        // The 9 is the size of this header, two 32-bit numbers and a byte. A file of 100 bytes has
        // 109 as its reserved size and 100 as its used size.
        Put32(out, data.size() + 9);
        Put32(out, data.size());
        out.append(char(4));
        out.append(data);
    }
    const qsizetype directoryStart = out.size();
    const QByteArray tree = BTree(directory, "z4", 1024, true);
    Put32(out, tree.size() + 9);
    Put32(out, tree.size());
    out.append(char(4));
    out.append(tree);
    Set32(out, 0, 0x00035F3F);
    Set32(out, 4, directoryStart);
    Set32(out, 8, -1);
    Set32(out, 12, out.size());
    return out;
}

// A part of a paragraph: text, or a command between texts.
struct Run {
    // Every kind but Text and Layout puts one command into the paragraph. Layout sets attributes
    // of the paragraph instead and is read in a separate pass.
    enum Kind { Text, LineBreak, Tab, Jump, Popup, HotspotEnd, Macro, Picture, Font, Layout };
    Kind kind = Text;
    QByteArray text;       // Text: the text; Jump, Popup: the context name; Macro: the macro
    int value = 0;         // Font: its number; Picture: the |bm number; Layout: the left indent
    std::vector<int> tabs; // Layout: tab stops (half points; | 0x4000 and type << 16 typed)
};

inline Run MakeRun(Run::Kind kind, const QByteArray& text = {}, int value = 0)
{
    Run run;
    run.kind = kind;
    run.text = text;
    run.value = value;
    return run;
}

inline Run Text(const QByteArray& text)
{
    return MakeRun(Run::Text, text);
}
inline Run Jump(const QByteArray& context)
{
    // The hot text is given by the Text runs that follow, up to HotspotEnd. The context name is
    // turned into its hash only when the record is written.
    return MakeRun(Run::Jump, context);
}
inline Run Popup(const QByteArray& context)
{
    return MakeRun(Run::Popup, context);
}
inline Run HotspotEnd()
{
    return MakeRun(Run::HotspotEnd);
}
inline Run LineBreak()
{
    return MakeRun(Run::LineBreak);
}
inline Run Tab()
{
    return MakeRun(Run::Tab);
}
inline Run Macro(const QByteArray& macro)
{
    return MakeRun(Run::Macro, macro);
}
// A picture of the file, |bm<number>.
inline Run Picture(int number = 0)
{
    return MakeRun(Run::Picture, {}, number);
}
inline Run Font(int number)
{
    return MakeRun(Run::Font, {}, number);
}
// The paragraph's left indent and tab stops (first in a paragraph).
inline Run Layout(int leftIndent, std::vector<int> tabs = {})
{
    Run run = MakeRun(Run::Layout, {}, leftIndent);
    run.tabs = std::move(tabs);
    return run;
}
inline int RightTab(int position)
{
    // The type travels above bit 16 until TextRecord separates it: RightTab(200) is written as
    // 0x40C8 followed by 1. Positions must stay below 0x4000, as the higher bits are masked off.
    return position | (1 << 16);
}
inline int CentreTab(int position)
{
    return position | (2 << 16);
}

// A font descriptor of |FONT as help compilers 3.1 and 4.0 write it.
struct FontSpec {
    // Cut to 19 bytes in the file, though faces are compared by their full names.
    QByteArray face;
    int halfPoints = 20;
    int family = 3;     // 1 modern, 2 roman, 3 swiss, 4 script, 5 decorative
    int attributes = 0; // 1 bold, 2 italic, 4 underline, 8 strike out, 0x20 small caps
    quint32 colour = 0; // 0xRRGGBB
};

inline QByteArray FontFile(const std::vector<FontSpec>& fonts)
{
    constexpr int kFaceSize = 20;
    QList<QByteArray> faces;
    // Fonts with the same face share one entry, in the order of first use; the descriptors below
    // refer to it by its index.
    for (const FontSpec& font : fonts) {
        if (!faces.contains(font.face))
            faces.append(font.face);
    }
    QByteArray file;
    auto put16 = [&file](int v) {
        file.append(char(v & 0xFF));
        file.append(char((v >> 8) & 0xFF));
    };
    put16(int(faces.size()));
    put16(int(fonts.size()));
    put16(8);
    // Descriptors begin after the 8-byte header and the face table: with two faces at 8 + 40 = 48.
    put16(8 + kFaceSize * int(faces.size()));
    // Cutting at one byte less than the slot leaves room for a closing zero in even the longest
    // name.
    for (const QByteArray& face : faces)
        file.append(face.left(kFaceSize - 1) +
                    QByteArray(kFaceSize - face.left(kFaceSize - 1).size(), '\0'));
    // Each descriptor takes eleven bytes. Runs choose a font by its place in this vector, so the
    // order must be kept.
    for (const FontSpec& font : fonts) {
        file.append(char(font.attributes));
        file.append(char(font.halfPoints));
        file.append(char(font.family));
        put16(int(faces.indexOf(font.face)));
        file.append(char((font.colour >> 16) & 0xFF));
        file.append(char((font.colour >> 8) & 0xFF));
        file.append(char(font.colour & 0xFF));
        file.append(QByteArray(3, '\0'));
    }
    return file;
}

// An empty context leaves the topic out of |CONTEXT, so no jump can reach it by name. The topic's
// number is its index in the vector given to HelpFile.
struct Topic {
    QByteArray title;
    QByteArray context;
    QList<QByteArray> keywords;
    std::vector<std::vector<Run>> paragraphs;
    // Table rows of cell texts, written as one table record after the paragraphs.
    std::vector<std::vector<QByteArray>> table;
};

struct Options {
    int minor = 33;
    int flags = 0; // 0 plain 4K blocks, 4 LZ77 4K blocks, 8 LZ77 2K blocks
    Phrases phrases = Phrases::None;
    QList<QByteArray> phraseList;
    int hallBitCount = 3;
    bool hallImageLz77 = true;
    int treePageSize = 2048;
    QByteArray title = "Test Help";
    std::vector<FontSpec> fonts;        // |FONT, when there are any
    std::map<int, QByteArray> pictures; // |bm<n>
    // A-keywords (|AWBTREE, |AWDATA) of topics by number, which only ALink looks up.
    std::map<int, QList<QByteArray>> aKeywords;
};

// The lowest bit of the first byte tells the length: even for one byte, odd for two. 100 is C8,
// and 300 becomes 601, written 59 02. Values must lie between 0 and 0x7FFF.
inline void PutCUShort(QByteArray& b, int v)
{
    if (v <= 0x7F) {
        b.append(char(v * 2));
    } else {
        Put16(b, v * 2 + 1);
    }
}

// Signed values are shifted to be non-negative first, by 0x40 in the one-byte form (-64 to 63) and
// by 0x4000 in the two-byte form. -1 becomes 63 and is written as 7E.
inline void PutCSShort(QByteArray& b, int v)
{
    if (v + 0x40 >= 0 && v + 0x40 <= 0x7F)
        b.append(char((v + 0x40) * 2));
    else
        Put16(b, (v + 0x4000) * 2 + 1);
}

// The same low-bit mark with two or four bytes: 96 is C0 00, and 0x8000 is 01 00 01 00. The value
// must not be negative.
inline void PutCULong(QByteArray& b, qint64 v)
{
    if (v < 0x8000)
        Put16(b, int(v * 2));
    else
        Put32(b, v * 2 + 1);
}

inline void PutCSLong(QByteArray& b, qint64 v)
{
    // The short form covers -0x4000 to 0x3FFF; 4 becomes 0x4004 and is written as 08 80. The long
    // form uses a larger shift, so a reader has to test the low bit before it removes either one.
    const qint64 u = v + 0x4000;
    if (u >= 0 && u <= 0x7FFF)
        Put16(b, int(u * 2));
    else
        Put32(b, (v + 0x4000000) * 2 + 1);
}

// A bitmap of the file's picture format: one picture, stored or packed as asked, with its
// hotspots (jumps 0xE3, popups 0xE2) to context names, or macros (0xC8, 0xCC).
struct PictureHotspot {
    int x = 0, y = 0, width = 0, height = 0;
    int id = 0xE3;
    QByteArray context; // a macro hotspot's macro
};

struct Bitmap {
    int type = 6;    // 5 device dependent, 6 device independent
    // The number is written into the header as it is, and Shg packs the rows to match it; rows are
    // therefore given unpacked.
    int packing = 0; // 0 stored, 1 run-length, 2 LZ77, 3 LZ77 of the run-length packing
    int bits = 4;
    int width = 0;
    int height = 0;
    std::vector<quint32> palette; // 0xRRGGBB, device independent only
    QByteArray rows;              // as the bitmap keeps them (bottom row first there)
    std::vector<PictureHotspot> hotspots;
};

inline QByteArray RunLength(const QByteArray& in)
{
    // A count below 0x80 repeats the next byte, and a count with 0x80 set precedes that many
    // literal bytes. "aaaab" becomes 04 61 81 62. Two equal bytes stay literals, as a repeat would
    // save nothing.
    QByteArray out;
    qsizetype i = 0;
    while (i < in.size()) {
        qsizetype run = 1;
        while (i + run < in.size() && run < 127 && in[i + run] == in[i])
            ++run;
        if (run >= 3) {
            out.append(char(run));
            out.append(in[i]);
            i += run;
            continue;
        }
        qsizetype literal = 0;
        // The literals stop where three equal bytes begin, so that the next round can write them
        // as a repeat. At least one byte is taken here, because such a start has already been
        // handled above.
        while (i + literal < in.size() && literal < 127 &&
               !(i + literal + 2 < in.size() && in[i + literal] == in[i + literal + 1] &&
                 in[i + literal] == in[i + literal + 2]))
            ++literal;
        out.append(char(0x80 | literal));
        out.append(in.mid(i, literal));
        i += literal;
    }
    return out;
}

inline QByteArray Shg(const Bitmap& b)
{
    QByteArray bits = b.rows;
    if (b.packing == 1)
        bits = RunLength(bits);
    else if (b.packing == 2)
        bits = CompressLz77(bits);
    else if (b.packing == 3)
        bits = CompressLz77(RunLength(bits));
    QByteArray hotspots;
    if (!b.hotspots.empty()) {
        hotspots.append(char(1));
        Put16(hotspots, int(b.hotspots.size()));
        Put32(hotspots, 0);
        for (const PictureHotspot& h : b.hotspots) {
            hotspots.append(char(h.id));
            hotspots.append(char((h.id & 0x04) ? 4 : 0));
            hotspots.append('\0');
            Put16(hotspots, h.x);
            Put16(hotspots, h.y);
            Put16(hotspots, h.width);
            Put16(hotspots, h.height);
            Put32(hotspots, HlpCodec::ContextHash(h.context));
        }
        // Each hotspot's name, then its context name or macro.
        for (const PictureHotspot& h : b.hotspots)
            hotspots.append(QByteArrayLiteral("spot\0") + h.context + '\0');
    }
    QByteArray header;
    header.append(char(b.type));
    header.append(char(b.packing));
    PutCULong(header, 96);
    PutCULong(header, 96);
    PutCUShort(header, 1);
    PutCUShort(header, b.bits);
    PutCULong(header, b.width);
    PutCULong(header, b.height);
    PutCULong(header, qint64(b.palette.size()));
    PutCULong(header, 0);
    PutCULong(header, bits.size());
    PutCULong(header, hotspots.size());
    QByteArray palette;
    for (const quint32 c : b.palette) {
        palette.append(char(c & 0xFF));
        palette.append(char((c >> 8) & 0xFF));
        palette.append(char((c >> 16) & 0xFF));
        palette.append('\0');
    }
    const qint64 bitsAt = header.size() + 8 + palette.size();
    Put32(header, bitsAt);
    Put32(header, hotspots.isEmpty() ? 0 : bitsAt + bits.size());
    QByteArray file;
    Put16(file, 0x506C);
    Put16(file, 1);
    Put32(file, 8);
    return file + header + palette + bits + hotspots;
}

// One record of |TOPIC before layout: type 2 is a topic's title, 0x20 a paragraph and 0x23 a
// table. Positions are left out here, as TopicFile fills them in once the blocks are known.
struct Link {
    int type;
    QByteArray data1;
    QByteArray data2; // uncompressed
    int topic;        // the topic it belongs to
};

inline Link TextRecord(const std::vector<Run>& runs, int topic)
{
    // The two arrays run in step: each command has one zero in strings at the place where it takes
    // effect. "See ", a jump, "there" and the hotspot's end give "See \0there\0\0\0" with the
    // commands E3, 89, 82 and FF. A command added without its zero would shift all that follow.
    QByteArray commands;
    QByteArray strings;
    for (const Run& run : runs) {
        switch (run.kind) {
        case Run::Text:
            strings.append(run.text);
            break;
        case Run::LineBreak:
            strings.append('\0');
            commands.append(char(0x81));
            break;
        case Run::Tab:
            strings.append('\0');
            commands.append(char(0x83));
            break;
        case Run::Jump:
            strings.append('\0');
            commands.append(char(0xE3));
            Put32(commands, HlpCodec::ContextHash(run.text));
            break;
        case Run::Popup:
            strings.append('\0');
            commands.append(char(0xE2));
            Put32(commands, HlpCodec::ContextHash(run.text));
            break;
        case Run::HotspotEnd:
            strings.append('\0');
            commands.append(char(0x89));
            break;
        case Run::Macro:
            strings.append('\0');
            commands.append(char(0xC8));
            // The length counts the closing zero of the macro.
            Put16(commands, int(run.text.size() + 1));
            commands.append(run.text + '\0');
            break;
        case Run::Picture:
            strings.append('\0');
            commands.append(char(0x86));
            commands.append(char(0x22));
            PutCSLong(commands, 4);
            PutCUShort(commands, 0);
            Put16(commands, 0);
            // The picture is referred to by number only; HelpFile stores the one with key 3 in
            // Options::pictures as |bm3.
            Put16(commands, run.value);
            break;
        case Run::Font:
            strings.append('\0');
            commands.append(char(0x80));
            Put16(commands, run.value);
            break;
        case Run::Layout:
            break;
        }
    }
    // The paragraph's attributes: a left indent, tab stops.
    int attributes = 0;
    QByteArray values;
    // The values must follow in the order of their attribute bits, the indent before the tab
    // stops, since nothing but the bits tells which are present. A paragraph should have one
    // Layout at most, as a second would append values without bits of their own.
    for (const Run& run : runs) {
        if (run.kind != Run::Layout)
            continue;
        if (run.value != 0) {
            attributes |= 0x0010;
            PutCSShort(values, run.value);
        }
        if (!run.tabs.empty()) {
            attributes |= 0x0200;
            PutCSShort(values, int(run.tabs.size()));
            for (const int tab : run.tabs) {
                const int type = tab >> 16;
                PutCUShort(values, (tab & 0x3FFF) | (type ? 0x4000 : 0));
                if (type)
                    PutCUShort(values, type);
            }
        }
    }
    strings.append('\0');
    commands.append(char(0x82));
    strings.append('\0');
    commands.append(char(0xFF));

    QByteArray paragraph;
    paragraph.append('\0');
    paragraph.append(char(0x80));
    Put16(paragraph, 0);
    Put16(paragraph, attributes);
    paragraph.append(values);
    paragraph.append(commands);
    QByteArray data1;
    // The sizes come first, so the paragraph has to be complete before data1 is begun. The length
    // of the strings is the one before phrase compression.
    PutCSLong(data1, paragraph.size());
    PutCUShort(data1, int(strings.size()));
    data1.append(paragraph);
    return {0x20, data1, strings, topic};
}

inline Link TableRecord(const std::vector<std::vector<QByteArray>>& rows, int topic)
{
    // The first row sets the number of columns, so the other rows should have as many cells.
    const int columns = rows.empty() ? 0 : int(rows.front().size());
    QByteArray body;
    body.append(char(columns));
    body.append(char(1)); // fixed widths
    for (int c = 0; c < columns; ++c) {
        Put16(body, 10);  // the gap before the column, in half points
        Put16(body, 300); // its width: a little over two inches
    }
    QByteArray strings;
    for (const auto& row : rows) {
        for (int c = 0; c < int(row.size()); ++c) {
            Put16(body, c);
            Put16(body, 0);
            body.append('\0');
            body.append('\0');
            body.append(char(0x80));
            Put16(body, 0);
            Put16(body, 0);
            // Each cell ends in two zeros, one for the end of its paragraph and one for the end of
            // its commands, as in TextRecord.
            strings.append(row[size_t(c)]);
            strings.append('\0');
            body.append(char(0x82));
            strings.append('\0');
            body.append(char(0xFF));
        }
    }
    // This stands where the next cell's column number would be and ends the table.
    Put16(body, -1);
    QByteArray data1;
    PutCSLong(data1, body.size());
    PutCUShort(data1, int(strings.size()));
    data1.append(body);
    return {0x23, data1, strings, topic};
}

inline QByteArray StoredText(const QByteArray& text, const Options& o)
{
    if (o.phrases == Phrases::None)
        return text;
    // TopicFile writes both the plain and the stored length, and a shorter stored length is the
    // only sign of packing. A result of equal length is therefore dropped too.
    const QByteArray packed = CompressPhrases(text, o.phraseList, o.phrases);
    // Phrase compression only counts when it saves something.
    return packed.size() < text.size() ? packed : text;
}

// The |TOPIC file for the links, and the TOPICOFFSET of each link. Block boundaries decide
// the positions written into the links, and with LZ77 the links' bytes decide where the
// blocks end; the layout is repeated until the two agree.
inline bool TopicFile(const std::vector<Link>& links, const Options& o, QByteArray* topicFile,
                      std::vector<quint32>* offsets)
{
    const bool lz77 = o.flags == 4 || o.flags == 8;
    const qsizetype blockSize = o.flags == 8 ? 2048 : 4096;
    // Each block starts with a header of three 32-bit numbers.
    const qsizetype capacity = blockSize - 12;
    constexpr qsizetype kDecompressSize = 0x4000;

    std::vector<QByteArray> stored(links.size());
    // The start of each link in the links laid end to end, without regard to blocks. It does not
    // change between rounds, as positions are overwritten in fields of fixed size; 21 is the link
    // header.
    std::vector<qsizetype> flat(links.size());
    qsizetype total = 0;
    for (size_t i = 0; i < links.size(); ++i) {
        stored[i] = StoredText(links[i].data2, o);
        flat[i] = total;
        total += 21 + links[i].data1.size() + stored[i].size();
    }

    std::vector<qsizetype> starts; // where each block's decompressed data begins
    // The first guess cuts after every capacity bytes. For plain blocks this is already exact and
    // the first round succeeds; for LZ77 it is only a start.
    for (qsizetype p = 0; p < total; p += capacity)
        starts.push_back(p);
    for (int round = 0; round < 20; ++round) {
        auto blockOf = [&](qsizetype f) {
            // The last block that starts at or before the position; one that falls exactly on a
            // start belongs to the new block.
            return qsizetype(std::upper_bound(starts.begin(), starts.end(), f) - starts.begin()) -
                   1;
        };
        auto topicPos = [&](qsizetype f) -> qint64 {
            const qsizetype b = blockOf(f);
            // Each block has 0x4000 of address space however much it holds, and its data begins
            // after the 12-byte header. In plain 4K blocks, flat position 5000 is 916 bytes into
            // block 1: 16384 + 12 + 916 = 17312.
            return qint64(b) * kDecompressSize + 12 + (f - starts[size_t(b)]);
        };
        offsets->assign(links.size(), 0);
        qsizetype block = -1;
        quint32 characters = 0;
        for (size_t i = 0; i < links.size(); ++i) {
            const qsizetype b = blockOf(flat[i]);
            // Offsets count characters of text from the first link that starts in a block, and
            // begin again in the next one. A link in block 1 with 120 characters before it gets
            // 0x8000 + 120; titles do not count.
            if (b != block) {
                block = b;
                characters = 0;
            }
            (*offsets)[i] = quint32(b * 0x8000) + characters;
            if (links[i].type != 2)
                characters += quint32(links[i].data2.size());
        }
        QByteArray stream;
        for (size_t i = 0; i < links.size(); ++i) {
            const Link& link = links[i];
            QByteArray data1 = link.data1;
            // A topic's header gets its number and the position of the next link; the empty last
            // link keeps its zeros. The change is made in a copy, as each round may bring other
            // positions.
            if (link.type == 2 && link.topic >= 0) {
                Set32(data1, 4, -1);
                Set32(data1, 8, -1);
                Set32(data1, 12, link.topic);
                Set32(data1, 16, -1);
                Set32(data1, 20, i + 1 < links.size() ? topicPos(flat[i + 1]) : -1);
                Set32(data1, 24, -1);
            }
            QByteArray header;
            Put32(header, 21 + data1.size() + stored[i].size());
            Put32(header, link.data2.size());
            Put32(header, i == 0 ? -1 : topicPos(flat[i - 1]));
            Put32(header, i + 1 < links.size() ? topicPos(flat[i + 1]) : -1);
            Put32(header, 21 + data1.size());
            header.append(char(link.type));
            stream.append(header + data1 + stored[i]);
        }

        std::vector<qsizetype> newStarts;
        topicFile->clear();
        size_t firstLink = 0;
        for (qsizetype p = 0; p < stream.size();) {
            QByteArray body;
            // Compression starts afresh for each block, so no block refers back into another. What
            // it takes depends on the positions just written, which is why the block starts can
            // move from round to round.
            const qsizetype taken =
                lz77 ? CompressLz77Part(stream, p, capacity, kDecompressSize, &body)
                     : std::min(capacity, stream.size() - p);
            if (!lz77)
                body = stream.mid(p, taken);
            if (taken == 0)
                return false;
            newStarts.push_back(p);
            // Finds the first link that starts in this block or later; a block inside a long link
            // therefore points beyond itself. Block starts only grow, so the search goes on from
            // where it stood.
            while (firstLink < links.size() && flat[firstLink] < p)
                ++firstLink;
            QByteArray blockHeader;
            Put32(blockHeader, -1);
            Put32(blockHeader, firstLink < links.size() ? topicPos(flat[firstLink]) : -1);
            Put32(blockHeader, 0);
            p += taken;
            // A full block pads the rest: nothing, or one byte that starts no item.
            if (p < stream.size())
                body.append(QByteArray(capacity - body.size(), '\0'));
            topicFile->append(blockHeader + body);
        }
        // All positions above were computed from starts, so the file is right only if the blocks
        // really came out there. Otherwise the new starts become the next assumption, for 20
        // rounds at most.
        if (newStarts == starts)
            return true;
        starts = newStarts;
    }
    return false;
}

// The whole help file; empty when the blocks could not be laid out.
inline QByteArray HelpFile(const std::vector<Topic>& topics, const Options& o)
{
    std::vector<Link> links;
    for (int t = 0; t < int(topics.size()); ++t) {
        const Topic& topic = topics[size_t(t)];
        links.push_back({2, QByteArray(28, '\0'), topic.title, t});
        for (const auto& paragraph : topic.paragraphs)
            links.push_back(TextRecord(paragraph, t));
        if (!topic.table.empty())
            links.push_back(TableRecord(topic.table, t));
    }
    links.push_back({2, QByteArray(28, '\0'), {}, -1}); // the empty last link

    QByteArray topicFile;
    std::vector<quint32> offsets;
    if (!TopicFile(links, o, &topicFile, &offsets))
        return {};

    std::map<QByteArray, QByteArray> files;
    QByteArray system;
    Put16(system, 0x036C);
    Put16(system, o.minor);
    Put16(system, 1);
    Put32(system, 0);
    Put16(system, o.flags);
    Put16(system, 1);
    Put16(system, int(o.title.size() + 1));
    system.append(o.title + '\0');
    files["|SYSTEM"] = system;
    files["|TOPIC"] = topicFile;
    if (!o.fonts.empty())
        files["|FONT"] = FontFile(o.fonts);
    for (const auto& [number, picture] : o.pictures)
        files["|bm" + QByteArray::number(number)] = picture;
    if (o.phrases == Phrases::Classic) {
        files["|Phrases"] = ClassicPhrasesFile(o.phraseList, true);
    } else if (o.phrases == Phrases::Hall) {
        const auto [index, image] = HallPhraseFiles(o.phraseList, o.hallBitCount, o.hallImageLz77);
        files["|PhrIndex"] = index;
        files["|PhrImage"] = image;
    }

    std::vector<quint32> topicOffset(topics.size());
    for (size_t i = 0; i < links.size(); ++i) {
        if (links[i].type == 2 && links[i].topic >= 0)
            topicOffset[size_t(links[i].topic)] = offsets[i];
    }
    // Keywords: sorted as the compilers sort them, the topics of each in topic order.
    auto keywordTable = [&](const std::map<QByteArray, QList<int>>& keywords,
                            const QByteArray& tree, const QByteArray& data) {
        QByteArray kwdata;
        std::vector<BTreeEntry> kwEntries;
        for (const auto& [keyword, list] : keywords) {
            BTreeEntry entry;
            entry.key = keyword + '\0';
            entry.leaf = keyword + '\0';
            Put16(entry.leaf, int(list.size()));
            Put32(entry.leaf, kwdata.size());
            for (const int t : list)
                Put32(kwdata, topicOffset[size_t(t)]);
            kwEntries.push_back(entry);
        }
        if (!kwEntries.empty()) {
            files[tree] = BTree(kwEntries, "z4", o.treePageSize);
            files[data] = kwdata;
        }
    };
    std::map<QByteArray, QList<int>> keywords;
    for (int t = 0; t < int(topics.size()); ++t) {
        for (const QByteArray& k : topics[size_t(t)].keywords)
            keywords[k].append(t);
    }
    keywordTable(keywords, "|KWBTREE", "|KWDATA");
    std::map<QByteArray, QList<int>> aKeywords;
    for (const auto& [t, list] : o.aKeywords) {
        for (const QByteArray& k : list)
            aKeywords[k].append(t);
    }
    keywordTable(aKeywords, "|AWBTREE", "|AWDATA");
    std::vector<BTreeEntry> titles;
    std::vector<BTreeEntry> contexts;
    for (size_t t = 0; t < topics.size(); ++t) {
        BTreeEntry title;
        Put32(title.key, topicOffset[t]);
        title.leaf = title.key + topics[t].title + '\0';
        titles.push_back(title);
        if (!topics[t].context.isEmpty()) {
            BTreeEntry context;
            Put32(context.key, HlpCodec::ContextHash(topics[t].context));
            context.leaf = context.key;
            Put32(context.leaf, topicOffset[t]);
            contexts.push_back(context);
        }
    }
    files["|TTLBTREE"] = BTree(titles, "Lz", o.treePageSize);
    if (!contexts.empty())
        files["|CONTEXT"] = BTree(contexts, "L4", o.treePageSize);
    return Container(files);
}

} // namespace HlpTestWriter
