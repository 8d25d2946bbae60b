#pragma once

// The B+ trees of a help file: a header naming the page size, the root and the number of
// levels, then pages of entries. The entries of all leaf pages, in order, are what a reader
// wants; the first leaf is found by following the first child of each index page, and the
// leaves are linked to each other.

#include "CByteReader.h"

#include <QByteArrayView>
#include <functional>

class CHlpBTree
{
public:
    // Called for each leaf entry with a reader over the rest of its page; returns false
    // when the entry does not fit (the rest of that page is then skipped).
    using EntryReader = std::function<bool(CByteReader& page)>;

    // Walks every leaf entry of the tree stored in treeFile. Returns false when the tree
    // was damaged; the entries read up to the damage have been delivered.
    static bool ForEachLeafEntry(QByteArrayView treeFile, const EntryReader& readEntry);
};
