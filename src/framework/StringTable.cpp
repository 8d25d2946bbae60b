#include "StringTable.h"

#include <map>

namespace
{
std::map<UINT, const char*>& Table()
{
    static std::map<UINT, const char*> table;
    return table;
}
} // namespace

void AfxRegisterStringTable(const StringTableEntry* pEntries, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        Table()[pEntries[i].nID] = pEntries[i].pszText;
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
