/*
 * Works on the bytes the caller hands in and keeps no state between calls. The word scan stops
 * wherever the delimiter test says so. The two copies jump from one CR or LF to the next, move the
 * run between them whole and return the length written, leaving the buffer size to the caller. The
 * line-end scan holds the next CR and the next LF side by side and compares them, while the brace
 * scan steps byte by byte with a depth count.
 */
#include "EditorText.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool IsWordDelimiter(unsigned char ch)
{
    // Tab, CR and LF fall here, so a word scan stops at a line end. So does each byte of a
    // non-ASCII UTF-8 character.
    if (ch < 0x20 || ch > 0x7E)
        return true;
    switch (ch) {
    case '.':
    case ' ':
    case ';':
    case ',':
    case '(':
    case ')':
    case '[':
    case ']':
    case '\'':
    case '"':
        return true;
    default:
        return false;
    }
}

void FindWordAtCaret(const char* pText, qsizetype nLen, qsizetype nCaret, qsizetype& nStart,
                     qsizetype& nEnd)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    qsizetype k = nCaret - 1;
    // In "ab cd" with the caret at 3, p[2] is a space, so nStart stays 3, and the right scan ends
    // at nEnd 5. With the caret on the space itself both scans run on and the result is all of "ab
    // cd". A caret at 0 starts with k at -1 and reads nothing.
    while (k >= 0 && k < nLen && !IsWordDelimiter(p[k]))
        --k;
    nStart = k + 1;
    qsizetype j = nCaret + 1;
    while (j < nLen && !IsWordDelimiter(p[j]))
        ++j;
    nEnd = j;
}

qsizetype CopyWithoutCR(char* pDest, const char* pSource, qsizetype nCount)
{
    char* pOut = pDest;
    const char* pEnd = pSource + nCount;
    while (pSource < pEnd) {
        const void* pCR = std::memchr(pSource, '\r', static_cast<size_t>(pEnd - pSource));
        const char* pStop = pCR ? static_cast<const char*>(pCR) : pEnd;
        const size_t n = static_cast<size_t>(pStop - pSource);
        // The output never gets ahead of the input, so with memmove pDest may be pSource itself
        // and the text is compacted in place.
        std::memmove(pOut, pSource, n);
        pOut += n;
        pSource = pStop + (pCR ? 1 : 0);
    }
    return pOut - pDest;
}

qsizetype CopyWithCRLF(char* pDest, const char* pSource, qsizetype nCount)
{
    char* pOut = pDest;
    const char* pEnd = pSource + nCount;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the block is stored as it is, and at each LF in it a CR,
    // then the rest of the block again one place further on. Those stores reach 47 bytes
    // past the block's place in the copy, which stays inside 2 * nCount bytes while 32
    // bytes of the source are left for the loop below.
    const __m128i lf = _mm_set1_epi8('\n');
    for (; pEnd - pSource >= 32; pSource += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut), block);
        int nShift = 0;
        while (mask != 0) {
            const int nAt = __builtin_ctz(mask);
            // For a block starting "a\nb" the mask has bit 1 set: the CR goes to pOut[1] and the
            // block from its LF on is stored again at pOut + 2. LFs are taken from the lowest up,
            // because each such store overwrites everything behind it.
            pOut[nAt + nShift] = '\r';
            ++nShift;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + nAt + nShift),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + nAt)));
            mask &= mask - 1;
        }
        pOut += 16 + nShift;
    }
#endif
    // Handles the tail, or the whole text without SSE2. A CR already in front of an LF is not
    // looked at, so CR LF becomes CR CR LF. The buffers must not overlap.
    while (pSource < pEnd) {
        const void* pLF = std::memchr(pSource, '\n', static_cast<size_t>(pEnd - pSource));
        const char* pStop = pLF ? static_cast<const char*>(pLF) : pEnd;
        const size_t n = static_cast<size_t>(pStop - pSource);
        std::memcpy(pOut, pSource, n);
        pOut += n;
        if (pLF) {
            *pOut++ = '\r';
            *pOut++ = '\n';
        }
        pSource = pStop + (pLF ? 1 : 0);
    }
    return pOut - pDest;
}

LineEnds DetectLineEnds(const char* pText, qsizetype nCount)
{
    bool bLF = false;
    bool bCRLF = false;
    bool bCR = false;
    const char* p = pText;
    const char* const pEnd = pText + nCount;
    const auto find = [&pEnd](const char* pFrom, char ch) {
        const void* pFound = std::memchr(pFrom, ch, static_cast<size_t>(pEnd - pFrom));
        return pFound ? static_cast<const char*>(pFound) : pEnd;
    };
    // Each pointer is the next CR or LF at or after p, or pEnd when there is none. Only a pointer
    // that was used up is searched again, so a kind that is absent costs one search, not one per
    // line.
    const char* pCR = find(p, '\r');
    const char* pLF = find(p, '\n');
    while (pCR < pEnd || pLF < pEnd) {
        if (pLF < pCR) {
            bLF = true;
            p = pLF + 1;
            pLF = find(p, '\n');
        } else if (pLF < pEnd && pCR + 1 == pLF) {
            bCRLF = true;
            p = pLF + 1;
            pCR = find(p, '\r');
            pLF = find(p, '\n');
        } else {
            bCR = true;
            p = pCR + 1;
            pCR = find(p, '\r');
        }
        // "a\r\nb\n" sets bCRLF at the first line end and bLF at the second, and the scan stops
        // there without reading the rest.
        if (int(bLF) + int(bCRLF) + int(bCR) > 1)
            return LineEnds::Mixed;
    }
    if (bLF)
        return LineEnds::LF;
    if (bCRLF)
        return LineEnds::CRLF;
    return bCR ? LineEnds::CR : LineEnds::None;
}

QString LineEndsName(LineEnds kind, bool bUnixFormat)
{
    if (bUnixFormat)
        return QStringLiteral("LF");
    switch (kind) {
    case LineEnds::LF:
        return QStringLiteral("LF");
    case LineEnds::CR:
        return QStringLiteral("CR");
    case LineEnds::Mixed:
        return QStringLiteral("mixed");
    case LineEnds::None:
    case LineEnds::CRLF:
        break;
    }
    return QStringLiteral("CR LF");
}

qsizetype MatchBrace(const char* pText, qsizetype nLen, qsizetype nPos, qsizetype nMaxDistance,
                     const std::function<bool(qsizetype)>& bSameKind)
{
    if (nPos < 0 || nPos >= nLen)
        return kNoMatch;
    const char brace = pText[nPos];
    char partner = 0;
    int nStep = 1;
    switch (brace) {
    case '(':
        partner = ')';
        break;
    case '[':
        partner = ']';
        break;
    case '{':
        partner = '}';
        break;
    case ')':
        partner = '(';
        // A closing brace is matched backwards. With the roles of brace and partner swapped, the
        // same loop serves both directions.
        nStep = -1;
        break;
    case ']':
        partner = '[';
        nStep = -1;
        break;
    case '}':
        partner = '{';
        nStep = -1;
        break;
    default:
        return kNoMatch;
    }
    int nDepth = 0;
    // In "(a(b))" from 0, the brace at 2 raises the depth to 1, the one at 4 lowers it to 0 and
    // the one at 5 is the match. The distance is tested before the bounds, so kTooFar wins when
    // both apply.
    for (qsizetype i = nPos + nStep, nGone = 1;; i += nStep, ++nGone) {
        if (nGone > nMaxDistance)
            return kTooFar;
        if (i < 0 || i >= nLen)
            return kNoMatch;
        const char ch = pText[i];
        // The byte is compared first, so the callback runs only for braces of this pair.
        if ((ch != brace && ch != partner) || !bSameKind(i))
            continue;
        if (ch == brace)
            ++nDepth;
        else if (nDepth-- == 0)
            return i;
    }
}
