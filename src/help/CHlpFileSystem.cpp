/*
 * Keeps the whole help file in memory and turns its directory into a map from internal file name
 * to a start and size within those bytes. Open must succeed before File finds anything; each call
 * drops the earlier map. File returns a view into the bytes held here, so it is valid only until
 * the next Open or the end of this object.
 */
#include "CHlpFileSystem.h"

#include "CByteReader.h"
#include "CHlpBTree.h"

namespace
{

constexpr qsizetype kFileHeaderSize = 9;

} // namespace

bool CHlpFileSystem::Open(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    m_files.clear();
    m_damaged = false;

    CByteReader header(m_bytes);
    if (header.U32() != kMagic)
        return false;
    const qint32 directoryStart = header.I32();
    header.I32(); // free list
    header.I32(); // size of the whole file
    if (!header.Ok())
        return false;

    using Span = std::pair<qsizetype, qsizetype>;
    // Sizes are clamped here, so File can slice unchecked: a file claiming 500 bytes with 300 left
    // gets 300 and marks the damage.
    auto fileAt = [this](qint64 offset, Span* file) {
        CByteReader r(m_bytes);
        if (offset < 0 || !r.Seek(offset))
            return false;
        r.I32(); // reserved space
        const qint32 used = r.I32();
        r.U8(); // flags
        if (!r.Ok() || used < 0)
            return false;
        const qsizetype available = r.Remaining();
        if (used > available)
            m_damaged = true;
        *file = Span(offset + kFileHeaderSize, std::min<qsizetype>(used, available));
        return true;
    };

    Span directory;
    if (!fileAt(directoryStart, &directory))
        return false;
    const QByteArrayView directoryData =
        QByteArrayView(m_bytes).sliced(directory.first, directory.second);
    const bool intact = CHlpBTree::ForEachLeafEntry(directoryData, [&](CByteReader& page) {
        const QByteArray name = page.StringZ();
        const qint32 offset = page.I32();
        if (!page.Ok())
            return false;
        Span file;
        // With duplicate names the first entry wins, because emplace leaves an existing key alone.
        if (fileAt(offset, &file))
            m_files.emplace(name, file);
        else
            m_damaged = true;
        return true;
    });
    if (!intact)
        m_damaged = true;
    return true;
}

QByteArrayView CHlpFileSystem::File(const QByteArray& name) const
{
    const auto it = m_files.find(name);
    if (it == m_files.end())
        return {};
    return QByteArrayView(m_bytes).sliced(it->second.first, it->second.second);
}

QList<QByteArray> CHlpFileSystem::FileNames() const
{
    QList<QByteArray> names;
    for (const auto& [name, file] : m_files)
        names.append(name);
    return names;
}
