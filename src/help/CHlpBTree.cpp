#include "CHlpBTree.h"

#include <vector>

namespace
{

constexpr quint16 kBTreeMagic = 0x293B;
constexpr qsizetype kHeaderSize = 38;
constexpr qsizetype kLeafPageHeader = 8;
constexpr qsizetype kMinPageSize = 16;

} // namespace

bool CHlpBTree::ForEachLeafEntry(QByteArrayView treeFile, const EntryReader& readEntry)
{
    CByteReader header(treeFile);
    if (header.U16() != kBTreeMagic)
        return false;
    header.U16(); // flags
    const qsizetype pageSize = header.U16();
    header.Skip(16); // structure string
    header.Skip(4);  // must-be-zero, page splits
    const qint16 rootPage = header.I16();
    header.Skip(2);
    const qint16 totalPages = header.I16();
    const qint16 levels = header.I16();
    header.U32(); // number of entries
    if (!header.Ok() || pageSize < kMinPageSize || totalPages <= 0)
        return false;

    // Only pages that are really there count.
    const qsizetype pagesPresent = (treeFile.size() - kHeaderSize) / pageSize;
    const qsizetype pageCount = std::min<qsizetype>(totalPages, pagesPresent);
    bool intact = pageCount == totalPages;
    auto pageData = [&](qsizetype page) -> QByteArrayView {
        if (page < 0 || page >= pageCount)
            return {};
        return treeFile.sliced(kHeaderSize + page * pageSize, pageSize);
    };

    // Down the first children to the first leaf; a tree deeper than its pages is damaged.
    qsizetype page = rootPage;
    for (int level = 1; level < levels; ++level) {
        if (level > pageCount)
            return false;
        CByteReader index(pageData(page));
        index.Skip(4);      // free bytes, entries
        page = index.I16(); // the child before the first key
        if (!index.Ok())
            return false;
    }

    // Along the leaves; each page at most once, so a loop in the links ends.
    std::vector<bool> seen(static_cast<size_t>(std::max<qsizetype>(pageCount, 0)), false);
    while (page != -1) {
        const QByteArrayView data = pageData(page);
        if (data.isEmpty() || seen[static_cast<size_t>(page)])
            return false;
        seen[static_cast<size_t>(page)] = true;
        CByteReader leaf(data);
        leaf.U16(); // free bytes
        const qint16 entries = leaf.I16();
        leaf.I16(); // previous
        const qint16 next = leaf.I16();
        if (!leaf.Ok() || leaf.Pos() != kLeafPageHeader)
            return false;
        for (int i = 0; i < entries; ++i) {
            if (!readEntry(leaf) || !leaf.Ok()) {
                intact = false;
                break;
            }
        }
        page = next;
    }
    return intact;
}
