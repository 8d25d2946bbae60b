/*
 * Gathers facts about a byte stream handed over in pieces, keeping its state in members so that a
 * cut may fall anywhere, even inside a UTF-8 sequence. Feed searches and counts over each piece,
 * then runs a UTF-8 check that resumes where the last piece stopped. The flags change one way
 * only, so a settled question is not searched again. Finish must follow the last Feed before the
 * UTF-8 answer is final.
 */
#include "CTextScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The count of one byte value: at memory speed where the processor has SSE2 (every
// x86-64 does), byte by byte elsewhere.
qsizetype CountByte(const char* p, qsizetype n, char ch)
{
    qsizetype nCount = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(ch);
    while (n - i >= 16) {
        // Up to 255 blocks are added up per byte before the bytes are summed.
        const qsizetype nBlocks = std::min<qsizetype>((n - i) / 16, 255);
        __m128i sum = _mm_setzero_si128();
        for (qsizetype b = 0; b < nBlocks; ++b, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // An equal byte compares as 0xFF, which is -1, so subtracting it adds one to its lane;
            // a 256th block could wrap a lane to 0.
            sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(block, needle));
        }
        // Each half sums eight lanes, at most 8 * 255 = 2040, so the 16 bits read from word 4 hold
        // the upper one.
        const __m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
        nCount += _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
    }
#endif
    for (; i < n; ++i)
        nCount += p[i] == ch ? 1 : 0;
    return nCount;
}

// The length of the run of ASCII bytes at the start of p.
qsizetype AsciiRun(const unsigned char* p, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    while (n - i >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(block) != 0)
            break;
        i += 16;
    }
#endif
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // A high bit in any of the eight bytes ends the strides; the byte loop below finds its
        // exact place.
        if (word & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}
} // namespace

void CTextScanner::Feed(const char* pData, qsizetype nLen)
{
    if (nLen <= 0)
        return;
    const auto n = static_cast<size_t>(nLen);
    m_nLen += nLen;
    if (!m_bNulSeen) {
        const void* pNul = std::memchr(pData, '\0', n);
        // Without a NUL the whole piece lies before it; once one is seen, later pieces skip this
        // block.
        const size_t nBefore =
            pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - pData) : n;
        if (!m_bLFBeforeNul && std::memchr(pData, '\n', nBefore))
            m_bLFBeforeNul = true;
        m_bNulSeen = pNul != nullptr;
    }
    if (!m_bAnyCR && std::memchr(pData, '\r', n))
        m_bAnyCR = true;
    m_nLF += CountByte(pData, nLen, '\n');
    if (m_bUtf8)
        ScanUtf8(reinterpret_cast<const unsigned char*>(pData), nLen);
}

void CTextScanner::Finish()
{
    if (m_nPending != 0)
        m_bUtf8 = false;
}

void CTextScanner::ScanUtf8(const unsigned char* p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        if (m_nPending == 0) {
            i += AsciiRun(p + i, n - i);
            if (i >= n)
                break;
            const unsigned char b = p[i++];
            if (b < 0x80)
                continue;
            m_nNextLow = 0x80;
            m_nNextHigh = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_nPending = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_nPending = 2;
                if (b == 0xE0)
                    m_nNextLow = 0xA0; // no overlong forms
                else if (b == 0xED)
                    m_nNextHigh = 0x9F; // no surrogates
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_nPending = 3;
                if (b == 0xF0)
                    m_nNextLow = 0x90;
                else if (b == 0xF4)
                    m_nNextHigh = 0x8F; // nothing above U+10FFFF
            } else {
                // 80 to C1 and F5 to FF cannot lead: C0 and C1 would only spell ASCII in two
                // bytes.
                m_bUtf8 = false;
                return;
            }
            continue;
        }
        const unsigned char b = p[i++];
        if (b < m_nNextLow || b > m_nNextHigh) {
            m_bUtf8 = false;
            return;
        }
        --m_nPending;
        // The narrowed range binds the second byte only: in E0 A0 80 the last byte needs 80
        // allowed again.
        m_nNextLow = 0x80;
        m_nNextHigh = 0xBF;
    }
}
