#include "CTextScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void CTextScanner::Feed(const char* pData, qsizetype nLen)
{
    if (nLen <= 0)
        return;
    const auto n = static_cast<size_t>(nLen);
    m_nLen += nLen;
    if (!m_bNulSeen) {
        const void* pNul = std::memchr(pData, '\0', n);
        const size_t nBefore =
            pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - pData) : n;
        if (!m_bLFBeforeNul && std::memchr(pData, '\n', nBefore))
            m_bLFBeforeNul = true;
        m_bNulSeen = pNul != nullptr;
    }
    if (!m_bAnyCR && std::memchr(pData, '\r', n))
        m_bAnyCR = true;
    m_nLF += std::count(pData, pData + nLen, '\n');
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
            // Runs of ASCII, eight bytes at a time.
            while (i + 8 <= n) {
                std::uint64_t word;
                std::memcpy(&word, p + i, sizeof word);
                if (word & 0x8080808080808080ULL)
                    break;
                i += 8;
            }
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
        m_nNextLow = 0x80;
        m_nNextHigh = 0xBF;
    }
}
