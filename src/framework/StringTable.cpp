/*
 * Keeps one map from resource id to text for the whole process, filled by registration and read by
 * AfxLoadString; the two part functions cut a text at its first newline.
 */
#include "StringTable.h"

#include <QtGlobal>

#include <cstring>
#include <map>

namespace
{
std::map<UINT, const char*>& Table()
{
    // Built on first use, so registration works even from static initializers of other files.
    static std::map<UINT, const char*> table;
    return table;
}
} // namespace

void AfxRegisterStringTable(const StringTableEntry* pEntries, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        // The map keeps the pointers, not the characters, so the texts must stay alive as long as
        // it is read.
        const auto [it, bNew] = Table().try_emplace(pEntries[i].nID, pEntries[i].pszText);
        // One id with two texts would show whichever came last.
        Q_ASSERT_X(bNew || std::strcmp(it->second, pEntries[i].pszText) == 0,
                   "AfxRegisterStringTable", "one string id with two texts");
        it->second = pEntries[i].pszText;
    }
}

QString AfxLoadString(UINT nID)
{
    const auto it = Table().find(nID);
    return it == Table().end() ? QString() : QString::fromUtf8(it->second);
}

QString AfxPromptPart(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

QString AfxTipPart(const QString& text)
{
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    return nl < 0 ? QString() : text.mid(nl + 1);
}
