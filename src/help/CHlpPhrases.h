#pragma once

// The phrase table of a help file and the expansion of phrase-compressed text. Two schemes
// exist: the older one (|Phrases, byte pairs 0x01-0x0F + n naming a phrase, with an
// optional trailing space) and Hall compression (|PhrIndex with bit-packed phrase lengths,
// |PhrImage with the phrase text), whose codes also carry literal runs, spaces and NULs.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class CHlpPhrases
{
public:
    enum class Scheme { None, Classic, Hall };

    CHlpPhrases() = default;

    // |Phrases; lz77 is true for files of help compiler 3.1 and later, which compress the
    // phrase text. Returns false (and an empty table) when the header does not fit.
    bool LoadClassic(QByteArrayView phrasesFile, bool lz77);
    bool LoadHall(QByteArrayView phrIndexFile, QByteArrayView phrImageFile);

    Scheme GetScheme() const { return m_scheme; }
    qsizetype Count() const { return static_cast<qsizetype>(m_phrases.size()); }
    QByteArray Phrase(qsizetype index) const;
    // True when the table had to be cut short or a phrase lay outside its text.
    bool Damaged() const { return m_damaged; }

    // Expands compressed text into at most maxOutput bytes. A code naming a phrase that is
    // not there, or cut off by the end, sets *damaged and is skipped.
    QByteArray Expand(QByteArrayView compressed, qsizetype maxOutput,
                      bool* damaged = nullptr) const;

private:
    void AppendPhrase(QByteArray& out, qsizetype index, qsizetype maxOutput, bool* bad) const;

    Scheme m_scheme = Scheme::None;
    QByteArray m_text;
    std::vector<std::pair<qsizetype, qsizetype>> m_phrases; // start, length in m_text
    bool m_damaged = false;
};
