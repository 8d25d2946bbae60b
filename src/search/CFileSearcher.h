#pragma once

// The search of one text, as a worker of a search across files does it: each match's
// line, column and the line shown, and with a replace what replaces it. One searcher
// per thread: the finders it holds keep the state of their last match.

#include "SearchTypes.h"

#include <atomic>
#include <functional>
#include <memory>

class CFileSearcher
{
public:
    explicit CFileSearcher(const CSearchQuery& query);
    ~CFileSearcher();
    CFileSearcher(const CFileSearcher&) = delete;
    CFileSearcher& operator=(const CFileSearcher&) = delete;

    // False with the reason in ErrorText when nothing can be searched for (no text, an
    // expression in error).
    bool IsValid() const;
    QString ErrorText() const;

    // Whether hits past the bound are still kept: called once per hit, true to keep it.
    using KeepHit = std::function<bool()>;

    // Searches pText (nLen bytes, UTF-8 or Latin-1), adding its hits to into. Stops
    // between two matches when bStop is set. False when the expression failed on this
    // text (too many steps): the hits before the failure stay.
    bool Search(const char* pText, qsizetype nLen, bool bUtf8, CFileHits& into, const KeepHit& keep,
                const std::atomic<bool>& bStop);
    // The failure of the last Search that returned false.
    QString FailureText() const { return m_strFailure; }

    // The longest line shown in bytes: a longer one is cut around its match.
    static constexpr qsizetype kMaxLineBytes = 400;
    // A file with a NUL byte is not text.
    static bool IsBinary(const char* pText, qsizetype nLen);

private:
    CTextFinder& FinderFor(bool bUtf8);

    CSearchQuery m_query;
    QByteArray m_replaceUtf8;
    QByteArray m_replaceLatin1;
    std::unique_ptr<CTextFinder> m_pUtf8;
    std::unique_ptr<CTextFinder> m_pLatin1;
    QString m_strFailure;
};
