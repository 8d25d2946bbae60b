#pragma once

// The string table: texts by resource id, registered by the resources at start-up.

#include "Types.h"

#include <QString>

struct StringTableEntry {
    UINT nID;
    const char* pszText; // UTF-8
};

void AfxRegisterStringTable(const StringTableEntry* pEntries, int nCount);
// The text of the id, or an empty string.
QString AfxLoadString(UINT nID);
// The part of a prompt string before its first newline (status prompt) and after it
// (tooltip).
QString AfxPromptPart(const QString& text);
QString AfxTipPart(const QString& text);
