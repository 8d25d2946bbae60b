#pragma once

// |TOPIC: the text of a help file. It is cut into blocks (each with a small header,
// optionally LZ77 compressed); the decompressed blocks hold a chain of topic links: a
// topic header (type 2) with the title, followed by the topic's text records (types 1,
// 0x20 and 0x23, the last a table). A text record has two parts: formatting commands with
// the paragraph layout, and the strings (perhaps phrase compressed) the commands separate.
//
// Positions: a TOPICPOS names a byte in a decompressed block; a TOPICOFFSET (used by the
// index, the titles and the contexts) names a block and a count of characters in it.

#include "HlpTopicContent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

class CHlpPhrases;

class CHlpTopicFile
{
public:
    struct Layout {
        bool before31 = false; // help compiler 3.0: positions are byte distances
        bool lz77 = false;     // blocks are LZ77 compressed
        qsizetype blockSize = 4096;
        qsizetype decompressSize = 0x4000;
    };
    static Layout LayoutFor(int minor, int flags);

    struct Topic {
        quint32 offset = 0; // TOPICOFFSET of the topic header (TOPICPOS before 3.1)
        QString title;
        qsizetype firstLink = 0; // index into the links of the file
        qsizetype endLink = 0;
        bool cut = false; // the chain of links broke inside this topic
    };

    // Reads the blocks and walks the chain of links. Returns false when there is no chain
    // at all; a damaged chain keeps the topics before the damage.
    bool Load(QByteArrayView topicFile, const Layout& layout, const CHlpPhrases* phrases);

    const std::vector<Topic>& Topics() const { return m_topics; }
    bool Damaged() const { return m_damaged; }

    // The topic holding the given TOPICOFFSET: the last one starting at or before it.
    int TopicAt(quint32 topicOffset) const;

    // Resolves the target of a jump, a context hash or a TOPICOFFSET, to the number of
    // the topic to link to, or -1.
    using JumpResolver = std::function<int(bool byHash, quint32 value)>;

    // Something of the topic could not be read: its text is shown without it, and the
    // page says so with this note.
    bool TopicDamaged(int topic) const;
    static QString DamageNote();

    QString Text(int topic) const;
    // Links have the form "topic:N", or "popup:N" for a topic shown in a popup window.
    QString Html(int topic, const JumpResolver& resolve) const;

    // The topic's text and formatting as the records hold them, in order.
    struct Piece {
        enum Kind {
            Text,
            LineBreak,
            ParagraphEnd,
            Tab,
            CellEnd,
            RowEnd,
            JumpByHash,
            JumpByOffset,
            JumpEnd,
            Font,           // value: the font's number in |FONT
            ParagraphBegin, // format: of the paragraphs of the record or cell that follow
            TableBegin,     // columns: widths; value 1 when they are shares of the width
            CellBegin,      // value: the column
            TableEnd,
            Picture, // value: the |bm number, -1 when text holds the picture itself
            Macro    // text: the macro of a hotspot, up to its JumpEnd
        };
        Piece(Kind k, QByteArray t = {}, quint32 to = 0, bool inPopup = false)
            : kind(k), text(std::move(t)), target(to), popup(inPopup)
        {
        }
        Kind kind;
        QByteArray text;
        quint32 target = 0;
        bool popup = false; // a jump shown in a popup window over the topic
        int value = -1;
        HlpParagraphFormat format;
        std::vector<int> columns;
    };
    std::vector<Piece> Pieces(int topic, bool* damaged = nullptr) const;

private:
    struct Link {
        quint8 type = 0;
        qint32 nextBlock = 0;
        QByteArray data1;
        QByteArray data2;
    };

    qsizetype FlatPos(qint64 topicPos) const;
    bool ReadLink(qsizetype flatPos, bool expandText, Link* link, bool* damaged = nullptr) const;
    // Returns false when the record's formatting could not be read to its end.
    bool AppendRecord(const Link& link, std::vector<Piece>* pieces) const;

    Layout m_layout;
    const CHlpPhrases* m_phrases = nullptr;
    QByteArray m_stream; // the decompressed blocks, one after another
    std::vector<qsizetype> m_blockStart;
    std::vector<qsizetype> m_blockLength;
    std::vector<bool> m_blockDamaged;
    std::vector<qsizetype> m_links; // positions in m_stream, in chain order
    std::vector<Topic> m_topics;
    bool m_damaged = false;
};
