#pragma once

// Finding text in the editor's bytes for Find and Replace. A text to find that is
// matched case for case, or that is all ASCII, is searched for as bytes (with ASCII
// letters folded when case does not matter); in a Latin-1 text every pattern is single
// bytes, folded through a table. Only a pattern with non-ASCII letters in a UTF-8 text
// whose case does not matter is compared character by character, folded once for the
// pattern and once for each character of the text looked at. A regular expression is
// Perl's kind (PCRE2), over the same bytes, with ^ and $ at every line.
//
// Whole words follow the editor control's rule: the match starts where the character
// class changes to a word or punctuation character and ends where it changes from one.

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QsciScintillaBase;

class CTextFinder
{
public:
    struct Options {
        bool bCase = false;
        bool bWord = false;
        bool bRegex = false;
    };

    // Character classes of the whole-word rule.
    enum class CharClass : unsigned char { Space, NewLine, Word, Punctuation };
    // The class of each byte as the control has them; in a UTF-8 text only the ASCII
    // ones count, the other characters are classed by their Unicode category.
    using ByteClasses = std::array<CharClass, 256>;
    // The control's defaults: letters, digits, _ and bytes from 0x80 are word
    // characters, CR and LF line ends, the other control characters and space blanks.
    static ByteClasses DefaultByteClasses();
    // The classes an editor control has: its word characters, blanks and punctuation.
    static ByteClasses ByteClassesOf(const QsciScintillaBase& editor);

    struct Match {
        qsizetype nStart = -1;
        qsizetype nEnd = -1;
        // Of a regular expression: start and end of groups 0 to 9 (-1: not set).
        std::array<qsizetype, 20> groups{};
    };

    // strFind as the text shows its characters (UTF-8 or Latin-1).
    CTextFinder(const QString& strFind, bool bUtf8, const Options& options,
                const ByteClasses& classes = DefaultByteClasses());
    ~CTextFinder();
    CTextFinder(const CTextFinder&) = delete;
    CTextFinder& operator=(const CTextFinder&) = delete;

    // False when nothing can be found: an empty text, one the text's encoding cannot
    // hold, or a regular expression in error (ErrorText says what is wrong).
    bool IsValid() const { return m_mode != Mode::Nothing; }
    QString ErrorText() const { return m_strError; }
    // Whether the last search was stopped by an error of the regular expression (one
    // that needs too many steps, for instance) rather than finding nothing.
    bool HasFailed() const;

    // In pText (nLen bytes), the first match that starts at or after nFrom and ends at
    // or before nTo. With bNotEmptyAtFrom, an empty match at nFrom does not count.
    bool FindForward(const char* pText, qsizetype nLen, qsizetype nFrom, qsizetype nTo,
                     Match& match, bool bNotEmptyAtFrom = false) const;
    // The match that ends at or before nTo and starts last, at or after nFrom. With
    // bNotEmptyAtTo, an empty match at nTo does not count.
    bool FindBackward(const char* pText, qsizetype nLen, qsizetype nFrom, qsizetype nTo,
                      Match& match, bool bNotEmptyAtTo = false) const;

    // What replaces a match: replace as it is, or for a regular expression with \0 to
    // \9 the groups, \n the line end given, \t a tab and \\ a backslash.
    QByteArray Replacement(const char* pText, const Match& match, const QByteArray& replace,
                           const QByteArray& lineEnd) const;

private:
    enum class Mode { Nothing, Bytes, FoldedBytes, FoldedUtf8, Regex };
    struct Regex;
    // A text byte b passes a probe when (b | nMask) == nValue.
    struct Probe {
        qsizetype nOffset = 0;
        unsigned char nValue = 0;
        unsigned char nMask = 0;
    };
    static constexpr int kLanes = 16;
    using Lanes = unsigned char __attribute__((vector_size(kLanes)));
    static Probe MakeProbe(qsizetype nOffset, const std::vector<unsigned char>& bytes);

    void PrepareBytes(const QByteArray& pattern, const std::array<unsigned char, 256>& fold);
    void PrepareFoldedUtf8(const QString& strFind);
    void PrepareRegex(const QString& strFind, bool bCase);

    // Candidates of each mode, word rule aside: the first at or after nFrom, or the
    // last at or before nFrom, ending at or before nTo.
    bool NextCandidate(const char* pText, qsizetype nLen, qsizetype nFrom, qsizetype nTo,
                       Match& match, bool bNotEmptyAtFrom) const;
    qsizetype PreviousCandidate(const char* pText, qsizetype nFrom, qsizetype nLast, qsizetype nTo,
                                qsizetype& nEnd) const;
    // The end of a folded UTF-8 match at nPos, or -1.
    qsizetype FoldedUtf8MatchAt(const char* pText, qsizetype nPos, qsizetype nTo) const;
    // The searches without a regular expression: the shortest match, the end of one at
    // nPos (or -1), and the first or last start between nFrom and nLast that has one.
    qsizetype MinLength() const;
    qsizetype MatchEndAt(const unsigned char* p, qsizetype nPos, qsizetype nTo) const;
    bool ProbesHold(const unsigned char* p, qsizetype nPos) const;
    // The windows at p to p + 15 that the probes let through, a bit for each.
    unsigned HitMask(const unsigned char* p) const;
    qsizetype ScanForward(const unsigned char* p, qsizetype nFrom, qsizetype nLast, qsizetype nTo,
                          qsizetype& nEnd) const;
    qsizetype ScanBackward(const unsigned char* p, qsizetype nFrom, qsizetype nLast, qsizetype nTo,
                           qsizetype& nEnd) const;
    bool IsWordAt(const char* pText, qsizetype nLen, qsizetype nStart, qsizetype nEnd) const;
    CharClass ClassAfter(const char* pText, qsizetype nLen, qsizetype nPos) const;
    CharClass ClassBefore(const char* pText, qsizetype nPos) const;

    Mode m_mode = Mode::Nothing;
    bool m_bUtf8 = true;
    bool m_bWord = false;
    ByteClasses m_classes{};
    mutable QString m_strError;
    mutable bool m_bFailed = false;
    // Bytes and folded bytes: the pattern (folded) and the fold of every byte.
    QByteArray m_pattern;
    std::array<unsigned char, 256> m_fold{};
    // Folded UTF-8: the pattern's characters folded.
    std::vector<char32_t> m_folded;
    // Bytes at fixed places of a match that pick the places worth comparing: the first
    // and last byte of a pattern of bytes, the first byte of a folded UTF-8 one.
    std::array<Probe, 2> m_probes{};
    int m_nProbes = 0;
    std::unique_ptr<Regex> m_pRegex;
};
