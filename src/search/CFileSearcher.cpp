#include "CFileSearcher.h"

#include <algorithm>
#include <cstring>

namespace
{
// The line end a replacement's \n stands for: the text's own (its first line end).
QByteArray LineEndOf(const char* pText, qsizetype nLen)
{
    const void* pLF = std::memchr(pText, '\n', static_cast<size_t>(nLen));
    if (!pLF)
        return QByteArrayLiteral("\n");
    const qsizetype nAt = static_cast<const char*>(pLF) - pText;
    return nAt > 0 && pText[nAt - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

QString Decode(const char* p, qsizetype n, bool bUtf8)
{
    return bUtf8 ? QString::fromUtf8(p, n) : QString::fromLatin1(p, n);
}

// A cut of a long line that keeps whole UTF-8 characters: nPos moved back to the start
// of the character it is in.
qsizetype CharStart(const char* p, qsizetype nFrom, qsizetype nPos, bool bUtf8)
{
    if (!bUtf8)
        return nPos;
    for (int k = 0; k < 3 && nPos > nFrom && (static_cast<unsigned char>(p[nPos]) & 0xC0) == 0x80;
         ++k)
        --nPos;
    return nPos;
}
} // namespace

CFileSearcher::CFileSearcher(const CSearchQuery& query) : m_query(query)
{
    m_replaceUtf8 = query.strReplace.toUtf8();
    m_replaceLatin1 = query.strReplace.toLatin1();
}

CFileSearcher::~CFileSearcher() = default;

CTextFinder& CFileSearcher::FinderFor(bool bUtf8)
{
    std::unique_ptr<CTextFinder>& pFinder = bUtf8 ? m_pUtf8 : m_pLatin1;
    if (!pFinder)
        pFinder = std::make_unique<CTextFinder>(m_query.strFind, bUtf8, m_query.options);
    return *pFinder;
}

bool CFileSearcher::IsValid() const
{
    // A text that Latin-1 cannot hold is still found in UTF-8 texts: the UTF-8 finder
    // says whether the search can be made at all.
    return const_cast<CFileSearcher*>(this)->FinderFor(true).IsValid();
}

QString CFileSearcher::ErrorText() const
{
    return const_cast<CFileSearcher*>(this)->FinderFor(true).ErrorText();
}

bool CFileSearcher::IsBinary(const char* pText, qsizetype nLen)
{
    return std::memchr(pText, '\0', static_cast<size_t>(nLen)) != nullptr;
}

bool CFileSearcher::Search(const char* pText, qsizetype nLen, bool bUtf8, CFileHits& into,
                           const KeepHit& keep, const std::atomic<bool>& bStop)
{
    m_strFailure.clear();
    const CTextFinder& finder = FinderFor(bUtf8);
    if (!finder.IsValid())
        return true;
    const QByteArray lineEnd = m_query.bReplace ? LineEndOf(pText, nLen) : QByteArray();
    const QByteArray& replace = bUtf8 ? m_replaceUtf8 : m_replaceLatin1;

    // Lines are counted from the last hit on, never from the start again.
    int nLine = 1;
    qsizetype nCounted = 0;
    qsizetype nLineStart = 0;
    CTextFinder::Match match;
    qsizetype nPos = 0;
    bool bNotEmpty = false;
    while (!bStop.load(std::memory_order_relaxed) &&
           finder.FindForward(pText, nLen, nPos, nLen, match, bNotEmpty)) {
        bNotEmpty = match.nEnd == match.nStart;
        nPos = match.nEnd;
        ++into.nTotal;
        if (!keep())
            continue;
        nLine += static_cast<int>(std::count(pText + nCounted, pText + match.nStart, '\n'));
        nCounted = match.nStart;
        if (const void* pLF =
                memrchr(pText + nLineStart, '\n', static_cast<size_t>(match.nStart - nLineStart)))
            nLineStart = static_cast<const char*>(pLF) - pText + 1;
        const void* pEnd =
            std::memchr(pText + match.nStart, '\n', static_cast<size_t>(nLen - match.nStart));
        qsizetype nLineEnd = pEnd ? static_cast<const char*>(pEnd) - pText : nLen;
        if (nLineEnd > nLineStart && pText[nLineEnd - 1] == '\r')
            --nLineEnd;

        CSearchHit hit;
        hit.nLine = nLine;
        hit.nColumn = match.nStart - nLineStart;
        hit.nOffset = match.nStart;
        hit.nLength = match.nEnd - match.nStart;
        // What is shown of the line: all of it, or a piece around the match's start.
        qsizetype nShowFrom = nLineStart;
        qsizetype nShowTo = nLineEnd;
        if (nShowTo - nShowFrom > kMaxLineBytes) {
            nShowFrom = CharStart(pText, nLineStart,
                                  std::max(nLineStart, match.nStart - kMaxLineBytes / 4), bUtf8);
            nShowTo =
                CharStart(pText, nShowFrom, std::min(nLineEnd, nShowFrom + kMaxLineBytes), bUtf8);
        }
        const qsizetype nMatchFrom = std::clamp(match.nStart, nShowFrom, nShowTo);
        const qsizetype nMatchTo = std::clamp(match.nEnd, nMatchFrom, nShowTo);
        const QString before = Decode(pText + nShowFrom, nMatchFrom - nShowFrom, bUtf8);
        const QString matched = Decode(pText + nMatchFrom, nMatchTo - nMatchFrom, bUtf8);
        hit.strLine = before + matched + Decode(pText + nMatchTo, nShowTo - nMatchTo, bUtf8);
        hit.nMatchStart = static_cast<int>(before.size());
        hit.nMatchLength = static_cast<int>(matched.size());
        if (m_query.bReplace) {
            hit.matched = QByteArray(pText + match.nStart, hit.nLength);
            hit.replacement = finder.Replacement(pText, match, replace, lineEnd);
        }
        into.hits.push_back(std::move(hit));
    }
    if (finder.HasFailed()) {
        m_strFailure = finder.ErrorText();
        return false;
    }
    return true;
}
