/*
 * Finds a text or a regular expression in a byte buffer, forwards or backwards, and builds
 * replacement text. The constructor picks a mode and prepares it: a folded pattern and byte probes
 * for plain text, a compiled PCRE2 pattern for expressions. FindForward and FindBackward clamp the
 * range, take candidates from the mode's scanner and apply the whole-word rule if asked. Positions
 * are byte offsets, and a match never reaches past nTo. The searches are const, but an expression
 * search writes the shared match data and error state, so one finder must not run two at once.
 */
#include "CTextFinder.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QChar>
#include <QList>
#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
using CharClass = CTextFinder::CharClass;

// A regular expression may take this many steps for one search before it is stopped
// (a pattern that backtracks without end would hold the window for ever).
constexpr uint32_t kMatchLimit = 10'000'000;
// A search backwards with a regular expression looks at the text before its end in
// windows growing from this size.
constexpr qsizetype kFirstWindow = qsizetype(64) << 10;

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The character at p (nLeft bytes left): its length, and the character or kInvalid
// for a byte that does not start a valid UTF-8 sequence.
int DecodeUtf8(const unsigned char* p, qsizetype nLeft, char32_t& ch)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        ch = b;
        return 1;
    }
    int nLen = 0;
    // These bounds hold for the second byte only. They narrow for four lead bytes: after E0 and F0
    // to refuse overlong forms, after ED to refuse surrogates, after F4 to stay within 0x10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        nLen = 2;
        ch = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        nLen = 3;
        ch = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        nLen = 4;
        ch = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        ch = kInvalid;
        return 1;
    }
    // A sequence cut off by the end counts as one invalid byte. Callers step on by the returned
    // length, so it must be at least 1 or their loops would stand still.
    if (nLeft < nLen) {
        ch = kInvalid;
        return 1;
    }
    for (int i = 1; i < nLen; ++i) {
        const unsigned char c = p[i];
        if (c < low || c > high) {
            ch = kInvalid;
            return 1;
        }
        low = 0x80;
        high = 0xBF;
        // Each later byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC,
        // the euro sign.
        ch = (ch << 6) | (c & 0x3F);
    }
    return nLen;
}

char32_t Fold(char32_t ch)
{
    return QChar::toCaseFolded(ch);
}

// Every character whose fold is another one, by that fold: with the fold itself, the
// characters that match a folded character.
const std::unordered_multimap<char32_t, char32_t>& FoldedFrom()
{
    static std::unordered_multimap<char32_t, char32_t> s_map;
    static std::once_flag s_once;
    // Walks all of Unicode on the first call. The map is not changed afterwards, which lets later
    // calls read it without a lock.
    std::call_once(s_once, [] {
        for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
            if (ch >= 0xD800 && ch <= 0xDFFF)
                continue;
            const char32_t folded = Fold(ch);
            if (folded != ch)
                s_map.emplace(folded, ch);
        }
    });
    return s_map;
}

// The class of a character beyond ASCII in a UTF-8 text, by its Unicode category.
CharClass UnicodeClass(char32_t ch)
{
    // Letters, numbers and combining marks reach the default and count as Word. Unassigned and
    // private-use characters count as Space, so the whole-word rule treats them as separators.
    switch (QChar::category(ch)) {
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return CharClass::NewLine;
    case QChar::Separator_Space:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return CharClass::Space;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return CharClass::Punctuation;
    default:
        return CharClass::Word;
    }
}

bool IsWordOrPunctuation(CharClass cc)
{
    return cc == CharClass::Word || cc == CharClass::Punctuation;
}

// Between the CR and the LF of a line end: no empty match goes there.
bool SplitsLineEnd(const char* pText, qsizetype nLen, qsizetype nPos)
{
    return nPos > 0 && nPos < nLen && pText[nPos - 1] == '\r' && pText[nPos] == '\n';
}
} // namespace

struct CTextFinder::Regex {
    pcre2_code* pCode = nullptr;
    pcre2_match_data* pData = nullptr;
    pcre2_match_context* pContext = nullptr;
    pcre2_jit_stack* pStack = nullptr;

    Regex() = default;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    // The PCRE2 free functions accept null, so an object left half filled by a failed compile is
    // released the same way. Copying is deleted because two owners would free the same handles.
    ~Regex()
    {
        pcre2_jit_stack_free(pStack);
        pcre2_match_context_free(pContext);
        pcre2_match_data_free(pData);
        pcre2_code_free(pCode);
    }
};

CTextFinder::ByteClasses CTextFinder::DefaultByteClasses()
{
    ByteClasses classes{};
    for (int ch = 0; ch < 256; ++ch) {
        if (ch == '\r' || ch == '\n')
            classes[ch] = CharClass::NewLine;
        else if (ch < 0x20 || ch == ' ')
            classes[ch] = CharClass::Space;
        else if (ch >= 0x80 || QChar::isLetterOrNumber(char32_t(ch)) || ch == '_')
            classes[ch] = CharClass::Word;
        else
            classes[ch] = CharClass::Punctuation;
    }
    return classes;
}

CTextFinder::ByteClasses CTextFinder::ByteClassesOf(const QsciScintillaBase& editor)
{
    ByteClasses classes = DefaultByteClasses();
    const auto take = [&](unsigned int nMessage, CharClass cc) {
        // Room for all 256 byte values and a terminator. The loop goes by the returned count
        // rather than to a zero byte, so byte 0 can be in a set too.
        QByteArray chars(257, '\0');
        const long n = editor.SendScintilla(nMessage, 0UL, static_cast<void*>(chars.data()));
        for (qsizetype i = 0; i < std::min<qsizetype>(n, 256); ++i)
            classes[static_cast<unsigned char>(chars[i])] = cc;
    };
    take(QsciScintillaBase::SCI_GETWORDCHARS, CharClass::Word);
    take(QsciScintillaBase::SCI_GETWHITESPACECHARS, CharClass::Space);
    take(QsciScintillaBase::SCI_GETPUNCTUATIONCHARS, CharClass::Punctuation);
    return classes;
}

CTextFinder::CTextFinder(const QString& strFind, bool bUtf8, const Options& options,
                         const ByteClasses& classes)
    : m_bUtf8(bUtf8), m_bWord(options.bWord), m_classes(classes)
{
    if (strFind.isEmpty())
        return;
    if (options.bRegex) {
        PrepareRegex(strFind, options.bCase);
        return;
    }
    QByteArray pattern;
    if (bUtf8) {
        pattern = strFind.toUtf8();
    } else {
        // A character that Latin-1 cannot hold is in no Latin-1 text.
        for (const QChar ch : strFind) {
            if (ch.unicode() > 0xFF)
                return;
        }
        pattern = strFind.toLatin1();
    }
    std::array<unsigned char, 256> fold{};
    for (int ch = 0; ch < 256; ++ch)
        fold[ch] = static_cast<unsigned char>(ch);
    if (options.bCase) {
        m_mode = Mode::Bytes;
    } else if (!bUtf8) {
        m_mode = Mode::FoldedBytes;
        for (int ch = 0; ch < 256; ++ch) {
            // A fold outside Latin-1 does not fit in a byte, so that character keeps its own
            // value: 0xB5, the micro sign, folds to U+03BC and stays 0xB5.
            const char32_t folded = Fold(char32_t(ch));
            if (folded < 256)
                fold[ch] = static_cast<unsigned char>(folded);
        }
    } else if (std::all_of(pattern.cbegin(), pattern.cend(),
                           [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        m_mode = Mode::FoldedBytes;
        // Only A to Z change. Bytes from 0x80 up stay as they are, so no part of a multi-byte
        // character can equal a byte of this ASCII pattern.
        for (int ch = 'A'; ch <= 'Z'; ++ch)
            fold[ch] = static_cast<unsigned char>(ch - 'A' + 'a');
    } else {
        m_mode = Mode::FoldedUtf8;
        PrepareFoldedUtf8(strFind);
        return;
    }
    PrepareBytes(pattern, fold);
}

CTextFinder::~CTextFinder() = default;

void CTextFinder::PrepareBytes(const QByteArray& pattern,
                               const std::array<unsigned char, 256>& fold)
{
    m_fold = fold;
    m_pattern = pattern;
    for (char& ch : m_pattern)
        ch = static_cast<char>(m_fold[static_cast<unsigned char>(ch)]);
    // Windows are picked by their first and last bytes, then compared in full.
    const auto probe = [&](qsizetype nOffset) {
        const auto folded = static_cast<unsigned char>(m_pattern[nOffset]);
        std::vector<unsigned char> bytes;
        for (int ch = 0; ch < 256; ++ch) {
            if (m_fold[ch] == folded)
                bytes.push_back(static_cast<unsigned char>(ch));
        }
        return MakeProbe(nOffset, bytes);
    };
    // A pattern of one byte gets a single probe. The last probe in use must have the largest
    // offset, because the scans take it as their reach when they decide how far a block read may
    // go.
    m_probes[0] = probe(0);
    m_nProbes = 1;
    if (m_pattern.size() > 1)
        m_probes[m_nProbes++] = probe(m_pattern.size() - 1);
}

void CTextFinder::PrepareFoldedUtf8(const QString& strFind)
{
    for (const char32_t ch : strFind.toUcs4())
        m_folded.push_back(Fold(ch));
    // Every character that folds to the first one begins a candidate.
    std::vector<char32_t> firsts{m_folded.front()};
    // The cases of a letter can differ in their lead byte: я is D1 8F and Я is D0 AF, so both D1
    // and D0 go into the probe, giving mask 0x01 and value 0xD1.
    const auto range = FoldedFrom().equal_range(m_folded.front());
    for (auto it = range.first; it != range.second; ++it)
        firsts.push_back(it->second);
    std::vector<unsigned char> leads;
    for (const char32_t ch : firsts) {
        const QByteArray bytes = QString::fromUcs4(&ch, 1).toUtf8();
        if (!bytes.isEmpty())
            leads.push_back(static_cast<unsigned char>(bytes[0]));
    }
    m_probes[0] = MakeProbe(0, leads);
    m_nProbes = 1;
}

// Sets m_mode last, once the pattern, match data and context exist, because NextCandidate uses
// them without a check. A pattern that fails to compile leaves its message in m_strError instead.
void CTextFinder::PrepareRegex(const QString& strFind, bool bCase)
{
    QByteArray pattern;
    if (m_bUtf8) {
        pattern = strFind.toUtf8();
    } else {
        for (const QChar ch : strFind) {
            if (ch.unicode() > 0xFF)
                return;
        }
        pattern = strFind.toLatin1();
    }
    auto pRegex = std::make_unique<Regex>();
    pcre2_compile_context* pCompile = pcre2_compile_context_create(nullptr);
    // Line ends are CR LF in the editor: $ stands before the CR, and . takes neither.
    pcre2_set_newline(pCompile, PCRE2_NEWLINE_ANYCRLF);
    uint32_t nOptions = PCRE2_MULTILINE;
    if (!bCase)
        nOptions |= PCRE2_CASELESS;
    // With MATCH_INVALID_UTF, bytes that are not valid UTF-8 do not match, instead of ending the
    // search with an error, so a damaged text can still be searched. UCP lets \w and \d cover
    // letters and digits beyond ASCII.
    if (m_bUtf8)
        nOptions |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    int nError = 0;
    PCRE2_SIZE nErrorOffset = 0;
    pRegex->pCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                                  static_cast<PCRE2_SIZE>(pattern.size()), nOptions, &nError,
                                  &nErrorOffset, pCompile);
    pcre2_compile_context_free(pCompile);
    if (!pRegex->pCode) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(nError, message, sizeof message);
        // PCRE2 gives the place in bytes, while the message counts characters from 1: for é( in
        // UTF-8 an offset of 3 bytes covers 2 characters and is shown as 3.
        const qsizetype nAt = m_bUtf8
                                  ? QString::fromUtf8(pattern.left(qsizetype(nErrorOffset))).size()
                                  : qsizetype(nErrorOffset);
        m_strError = QStringLiteral("%1 (at character %2)")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(message)))
                         .arg(nAt + 1);
        return;
    }
    // Compiled to machine code where the platform allows; interpreted otherwise.
    pcre2_jit_compile(pRegex->pCode, PCRE2_JIT_COMPLETE);
    pRegex->pData = pcre2_match_data_create_from_pattern(pRegex->pCode, nullptr);
    pRegex->pContext = pcre2_match_context_create(nullptr);
    // Going over this limit makes pcre2_match return an error, which NextCandidate turns into
    // m_bFailed, so that HasFailed can tell a stopped search from one that found nothing.
    pcre2_set_match_limit(pRegex->pContext, kMatchLimit);
    pRegex->pStack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
    if (pRegex->pStack)
        pcre2_jit_stack_assign(pRegex->pContext, nullptr, pRegex->pStack);
    m_pRegex = std::move(pRegex);
    m_mode = Mode::Regex;
}

bool CTextFinder::HasFailed() const
{
    return m_bFailed;
}

// --- candidates ------------------------------------------------------------------------

qsizetype CTextFinder::FoldedUtf8MatchAt(const char* pText, qsizetype nPos, qsizetype nTo) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    // The end has to be returned because a match may differ from the search text in byte length: Ⱥ
    // takes 2 bytes and its fold ⱥ takes 3. A character that runs over nTo decodes as invalid and
    // fails.
    qsizetype i = nPos;
    for (const char32_t want : m_folded) {
        if (i >= nTo)
            return -1;
        char32_t ch = 0;
        const int n = DecodeUtf8(p + i, nTo - i, ch);
        if (ch == kInvalid || Fold(ch) != want)
            return -1;
        i += n;
    }
    return i;
}

bool CTextFinder::NextCandidate(const char* pText, qsizetype nLen, qsizetype nFrom, qsizetype nTo,
                                Match& match, bool bNotEmptyAtFrom) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    switch (m_mode) {
    case Mode::Nothing:
        return false;
    case Mode::Bytes:
    case Mode::FoldedBytes:
    case Mode::FoldedUtf8: {
        // When the range is shorter than the least match, the last start lies before nFrom and the
        // scan returns -1. The groups of the match are not filled in these modes, and Replacement
        // does not read them then.
        const qsizetype nStart = ScanForward(p, nFrom, nTo - MinLength(), nTo, match.nEnd);
        if (nStart < 0)
            return false;
        match.nStart = nStart;
        return true;
    }
    case Mode::Regex:
        break;
    }

    qsizetype nPos = nFrom;
    // Refuses an empty match at nFrom itself, while a longer match there or an empty one further
    // on still counts; without it a repeated search could return the same empty match again.
    uint32_t nOptions = bNotEmptyAtFrom ? PCRE2_NOTEMPTY_ATSTART : 0;
    while (nPos <= nTo) {
        // The whole text up to nLen is passed, with nPos only as the starting place, so
        // lookbehind, lookahead, ^ and $ see what really surrounds the range. Matches reaching
        // past nTo are therefore possible and are sorted out below.
        const int rc = pcre2_match(m_pRegex->pCode, p, static_cast<PCRE2_SIZE>(nLen),
                                   static_cast<PCRE2_SIZE>(nPos), nOptions, m_pRegex->pData,
                                   m_pRegex->pContext);
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc < 0) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(rc, message, sizeof message);
            m_strError = QString::fromUtf8(reinterpret_cast<const char*>(message));
            m_bFailed = true;
            return false;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_pRegex->pData);
        const auto nStart = static_cast<qsizetype>(ov[0]);
        const auto nEnd = static_cast<qsizetype>(ov[1]);
        if (nStart > nTo)
            return false;
        if (nEnd <= nTo && !(nStart == nEnd && SplitsLineEnd(pText, nLen, nStart))) {
            match.nStart = nStart;
            match.nEnd = nEnd;
            const uint32_t nPairs =
                std::min<uint32_t>(pcre2_get_ovector_count(m_pRegex->pData), 10);
            match.groups.fill(-1);
            // rc is one more than the highest group that took part, so pairs beyond it are not
            // read. Groups 0 to 9 are enough, as Replacement can name no others; a group that is
            // not set stays -1.
            for (uint32_t i = 0; i < nPairs && int(i) < rc; ++i) {
                if (ov[2 * i] == PCRE2_UNSET)
                    continue;
                match.groups[2 * i] = static_cast<qsizetype>(ov[2 * i]);
                match.groups[2 * i + 1] = static_cast<qsizetype>(ov[2 * i + 1]);
            }
            return true;
        }
        // Past the end allowed, or between CR and LF: the next try starts a character on.
        char32_t ch = 0;
        nPos = nStart + (m_bUtf8 && nStart < nLen ? DecodeUtf8(p + nStart, nLen - nStart, ch) : 1);
        nOptions = 0;
    }
    return false;
}

qsizetype CTextFinder::PreviousCandidate(const char* pText, qsizetype nFrom, qsizetype nLast,
                                         qsizetype nTo, qsizetype& nEnd) const
{
    return ScanBackward(reinterpret_cast<const unsigned char*>(pText), nFrom,
                        std::min(nLast, nTo - MinLength()), nTo, nEnd);
}

qsizetype CTextFinder::MinLength() const
{
    return m_mode == Mode::FoldedUtf8 ? 1 : m_pattern.size();
}

qsizetype CTextFinder::MatchEndAt(const unsigned char* p, qsizetype nPos, qsizetype nTo) const
{
    if (m_mode == Mode::FoldedUtf8)
        return FoldedUtf8MatchAt(reinterpret_cast<const char*>(p), nPos, nTo);
    const qsizetype m = m_pattern.size();
    const auto* pat = reinterpret_cast<const unsigned char*>(m_pattern.constData());
    for (qsizetype k = 0; k < m; ++k) {
        if (m_fold[p[nPos + k]] != pat[k])
            return -1;
    }
    return nPos + m;
}

bool CTextFinder::ProbesHold(const unsigned char* p, qsizetype nPos) const
{
    for (int i = 0; i < m_nProbes; ++i) {
        const Probe& probe = m_probes[i];
        // Passing is necessary but not sufficient: bits covered by the mask are ignored, so other
        // bytes can get through, and MatchEndAt decides.
        if ((p[nPos + probe.nOffset] | probe.nMask) != probe.nValue)
            return false;
    }
    return true;
}

// Tests kLanes window starts at once: bit k of the result is set when the window at p + k passes
// the probes. Each probe loads kLanes bytes from its offset on, so the caller must make sure that
// those bytes are inside the text.
inline __attribute__((always_inline)) unsigned CTextFinder::HitMask(const unsigned char* p) const
{
    const auto lanes = [&](const Probe& probe) {
        Lanes bytes;
        std::memcpy(&bytes, p + probe.nOffset, sizeof bytes);
        return reinterpret_cast<Lanes>((bytes | probe.nMask) == probe.nValue);
    };
    Lanes hits = lanes(m_probes[0]);
    if (m_nProbes > 1)
        hits &= lanes(m_probes[1]);
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hits)));
#else
    unsigned nMask = 0;
    for (int k = 0; k < kLanes; ++k)
        nMask |= (hits[k] ? 1u : 0u) << k;
    return nMask;
#endif
}

// The probes are tried on 16 windows at a time; the windows they let through are
// compared in full.
qsizetype CTextFinder::ScanForward(const unsigned char* p, qsizetype nFrom, qsizetype nLast,
                                   qsizetype nTo, qsizetype& nEnd) const
{
    // With a 3-byte pattern, nFrom 0 and nTo 100, nLast is 97 and nReach 2. The block loop takes
    // starts 0 to 63 and reads up to byte 65; the next block would pass 97, so the single loop
    // does 64 to 97.
    qsizetype i = nFrom;
    const qsizetype nReach = m_probes[m_nProbes - 1].nOffset;
    // Four groups of windows at a time.
    constexpr int kStep = 4 * kLanes;
    for (; i + kStep - 1 <= nLast && i + kStep + nReach <= nTo; i += kStep) {
        quint64 nHits = quint64(HitMask(p + i)) | quint64(HitMask(p + i + kLanes)) << 16 |
                        quint64(HitMask(p + i + 2 * kLanes)) << 32 |
                        quint64(HitMask(p + i + 3 * kLanes)) << 48;
        for (; nHits != 0; nHits &= nHits - 1) {
            // The lowest bit is taken first, so the leftmost match is returned.
            const int k = __builtin_ctzll(nHits);
            if ((nEnd = MatchEndAt(p, i + k, nTo)) >= 0)
                return i + k;
        }
    }
    for (; i <= nLast; ++i) {
        if (ProbesHold(p, i) && (nEnd = MatchEndAt(p, i, nTo)) >= 0)
            return i;
    }
    return -1;
}

qsizetype CTextFinder::ScanBackward(const unsigned char* p, qsizetype nFrom, qsizetype nLast,
                                    qsizetype nTo, qsizetype& nEnd) const
{
    // Mirrors ScanForward: with the same 3-byte pattern and range, the first block covers starts
    // 34 to 97 and the single loop goes from 33 down to 0.
    qsizetype i = nLast;
    const qsizetype nReach = m_probes[m_nProbes - 1].nOffset;
    constexpr int kStep = 4 * kLanes;
    for (; i - kStep + 1 >= nFrom && i + 1 + nReach <= nTo; i -= kStep) {
        const qsizetype nBase = i - kStep + 1;
        quint64 nHits = quint64(HitMask(p + nBase)) | quint64(HitMask(p + nBase + kLanes)) << 16 |
                        quint64(HitMask(p + nBase + 2 * kLanes)) << 32 |
                        quint64(HitMask(p + nBase + 3 * kLanes)) << 48;
        while (nHits != 0) {
            // The highest bit is taken first, so the match that starts last is returned.
            const int k = 63 - __builtin_clzll(nHits);
            if ((nEnd = MatchEndAt(p, nBase + k, nTo)) >= 0)
                return nBase + k;
            nHits &= ~(quint64(1) << k);
        }
    }
    for (; i >= nFrom; --i) {
        if (ProbesHold(p, i) && (nEnd = MatchEndAt(p, i, nTo)) >= 0)
            return i;
    }
    return -1;
}

CTextFinder::Probe CTextFinder::MakeProbe(qsizetype nOffset,
                                          const std::vector<unsigned char>& bytes)
{
    // Every byte given passes: the bits in which they differ are set before comparing.
    Probe probe;
    // For A (0x41) and a (0x61) the mask becomes 0x20 and the value 0x61, so exactly these two
    // pass. The list must not be empty, as its first byte is the reference.
    probe.nOffset = nOffset;
    for (const unsigned char b : bytes)
        probe.nMask |= static_cast<unsigned char>(b ^ bytes.front());
    probe.nValue = static_cast<unsigned char>(bytes.front() | probe.nMask);
    return probe;
}

// --- the whole-word rule -----------------------------------------------------------------

CTextFinder::CharClass CTextFinder::ClassAfter(const char* pText, qsizetype nLen,
                                               qsizetype nPos) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char b = p[nPos];
    if (!m_bUtf8 || b < 0x80)
        return m_classes[b];
    char32_t ch = 0;
    DecodeUtf8(p + nPos, nLen - nPos, ch);
    // A byte that starts no character is taken as the character of its value.
    return UnicodeClass(ch == kInvalid ? char32_t(b) : ch);
}

CTextFinder::CharClass CTextFinder::ClassBefore(const char* pText, qsizetype nPos) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    const unsigned char b = p[nPos - 1];
    if (!m_bUtf8 || b < 0x80)
        return m_classes[b];
    // Back to the byte that starts the character ending at nPos.
    for (qsizetype k = nPos - 1; k >= 0 && k >= nPos - 4; --k) {
        // The first byte that is not a continuation byte starts the character. It counts only if
        // its sequence ends exactly at nPos; otherwise the byte before nPos is classed by its own
        // value. Four steps back cover the longest UTF-8 sequence.
        if ((p[k] & 0xC0) != 0x80) {
            char32_t ch = 0;
            if (DecodeUtf8(p + k, nPos - k, ch) == nPos - k && ch != kInvalid)
                return UnicodeClass(ch);
            break;
        }
    }
    return UnicodeClass(char32_t(b));
}

bool CTextFinder::IsWordAt(const char* pText, qsizetype nLen, qsizetype nStart,
                           qsizetype nEnd) const
{
    if (nStart >= nEnd || nStart >= nLen || nEnd <= 0)
        return false;
    // Each edge must be a change of class, with Word or Punctuation on the match's side. With the
    // default classes bar passes in foo.bar( but not in foobar, where the o before it is Word too.
    // The start and the end of the text need no test.
    if (nStart > 0) {
        const CharClass ccPos = ClassAfter(pText, nLen, nStart);
        if (!IsWordOrPunctuation(ccPos) || ccPos == ClassBefore(pText, nStart))
            return false;
    }
    if (nEnd < nLen) {
        const CharClass ccPrev = ClassBefore(pText, nEnd);
        if (!IsWordOrPunctuation(ccPrev) || ccPrev == ClassAfter(pText, nLen, nEnd))
            return false;
    }
    return true;
}

// --- searching -----------------------------------------------------------------------------

bool CTextFinder::FindForward(const char* pText, qsizetype nLen, qsizetype nFrom, qsizetype nTo,
                              Match& match, bool bNotEmptyAtFrom) const
{
    m_bFailed = false;
    nTo = std::min(nTo, nLen);
    nFrom = std::max<qsizetype>(nFrom, 0);
    bool bNotEmpty = bNotEmptyAtFrom;
    while (nFrom <= nTo && NextCandidate(pText, nLen, nFrom, nTo, match, bNotEmpty)) {
        if (!m_bWord || IsWordAt(pText, nLen, match.nStart, match.nEnd))
            return true;
        // The next candidate may start inside this one.
        char32_t ch = 0;
        // For the whole word bar in "foobar bar", the match at 3 is refused, the search goes on at
        // 4 and finds the one at 7.
        nFrom = match.nStart +
                (m_bUtf8 && match.nStart < nLen
                     ? DecodeUtf8(reinterpret_cast<const unsigned char*>(pText) + match.nStart,
                                  nLen - match.nStart, ch)
                     : 1);
        bNotEmpty = false;
    }
    return false;
}

bool CTextFinder::FindBackward(const char* pText, qsizetype nLen, qsizetype nFrom, qsizetype nTo,
                               Match& match, bool bNotEmptyAtTo) const
{
    m_bFailed = false;
    nTo = std::min(nTo, nLen);
    nFrom = std::max<qsizetype>(nFrom, 0);
    if (nFrom > nTo || m_mode == Mode::Nothing)
        return false;
    if (m_mode != Mode::Regex) {
        // nLast is the last start allowed; PreviousCandidate lowers it further so that a match
        // ends by nTo. After a refused match it moves to just before that start, so an earlier
        // match overlapping the refused one is still seen.
        for (qsizetype nLast = nTo - 1; nLast >= nFrom;) {
            qsizetype nEnd = -1;
            const qsizetype nStart = PreviousCandidate(pText, nFrom, nLast, nTo, nEnd);
            if (nStart < 0)
                return false;
            if (!m_bWord || IsWordAt(pText, nLen, nStart, nEnd)) {
                match.nStart = nStart;
                match.nEnd = nEnd;
                return true;
            }
            nLast = nStart - 1;
        }
        return false;
    }

    // A regular expression only goes forwards: the last match is looked for in windows
    // before the end, each starting at a line start, each twice as long as the one
    // after it.
    qsizetype nWindowEnd = nTo + 1;
    // With nTo at 200000 and nFrom at 0, the first window starts at or before 134465 and takes in
    // nTo. If it holds no match, the next one ends where this one began and reaches back at least
    // 131072 bytes, or to nFrom.
    for (qsizetype nWindow = kFirstWindow;; nWindow *= 2) {
        qsizetype nWindowStart = std::max(nFrom, nWindowEnd - nWindow);
        if (nWindowStart > nFrom) {
            const void* pLF =
                memrchr(pText + nFrom, '\n', static_cast<size_t>(nWindowStart - nFrom));
            nWindowStart = pLF ? static_cast<const char*>(pLF) - pText + 1 : nFrom;
        }
        bool bFound = false;
        Match candidate;
        qsizetype nPos = nWindowStart;
        bool bNotEmpty = false;
        while (nPos <= nTo && NextCandidate(pText, nLen, nPos, nTo, candidate, bNotEmpty)) {
            // Only the start is held to the window. A match may run on past the window's end, up
            // to nTo, so one that crosses from one window into the next is not lost.
            if (candidate.nStart >= nWindowEnd)
                break;
            const bool bEmpty = candidate.nStart == candidate.nEnd;
            const bool bWordOk =
                !m_bWord || IsWordAt(pText, nLen, candidate.nStart, candidate.nEnd);
            if (bWordOk && !(bNotEmptyAtTo && bEmpty && candidate.nStart == nTo)) {
                match = candidate;
                bFound = true;
            }
            // Matches that pass the word rule are walked without overlap, each search going on
            // where the last match ended. After an empty one the next at that place must not be
            // empty, or the loop would not move on.
            if (bWordOk) {
                nPos = candidate.nEnd;
                bNotEmpty = bEmpty;
            } else {
                char32_t ch = 0;
                nPos = candidate.nStart +
                       (m_bUtf8 && candidate.nStart < nLen
                            ? DecodeUtf8(reinterpret_cast<const unsigned char*>(pText) +
                                             candidate.nStart,
                                         nLen - candidate.nStart, ch)
                            : 1);
                bNotEmpty = false;
            }
        }
        if (bFound)
            return true;
        if (m_bFailed || nWindowStart <= nFrom)
            return false;
        nWindowEnd = nWindowStart;
    }
}

// Outside regex mode the replacement is returned as it is. Otherwise \0 to \9 insert groups, \0
// being the whole match: with groups ab and cd, \2-\1 gives cd-ab. Groups are offsets, so pText
// must be the text that was searched, unchanged.
QByteArray CTextFinder::Replacement(const char* pText, const Match& match,
                                    const QByteArray& replace, const QByteArray& lineEnd) const
{
    if (m_mode != Mode::Regex)
        return replace;
    QByteArray result;
    result.reserve(replace.size());
    for (qsizetype i = 0; i < replace.size(); ++i) {
        const char ch = replace[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (ch != '\\' || i + 1 >= replace.size()) {
            result += ch;
            continue;
        }
        const char next = replace[++i];
        if (next >= '0' && next <= '9') {
            const int nGroup = next - '0';
            const qsizetype nStart = match.groups[2 * nGroup];
            const qsizetype nEnd = match.groups[2 * nGroup + 1];
            if (nStart >= 0 && nEnd >= nStart)
                result.append(pText + nStart, nEnd - nStart);
        } else if (next == 'n') {
            result += lineEnd;
        } else if (next == 't') {
            result += '\t';
        } else if (next == '\\') {
            result += '\\';
        } else {
            result += '\\';
            result += next;
        }
    }
    return result;
}
