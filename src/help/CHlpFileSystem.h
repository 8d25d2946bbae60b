#pragma once

// The container of a help file: a header, then internal files (|SYSTEM, |TOPIC, ...) each
// behind a small header, found through a directory that is itself a B+ tree.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <map>

class CHlpFileSystem
{
public:
    static constexpr quint32 kMagic = 0x00035F3F;

    // Reads the header and the directory. Returns false when the bytes are not a help
    // file at all; a damaged directory keeps the files it could list.
    bool Open(QByteArray bytes);

    bool Contains(const QByteArray& name) const { return m_files.count(name) != 0; }
    // The bytes of an internal file, cut at the end of the help file if it claims more; an
    // empty view for a file that is not there.
    QByteArrayView File(const QByteArray& name) const;
    QList<QByteArray> FileNames() const;

    // Something was cut short or did not fit: the directory, or a file's size.
    bool Damaged() const { return m_damaged; }

private:
    QByteArray m_bytes;
    std::map<QByteArray, std::pair<qsizetype, qsizetype>> m_files; // start, size
    bool m_damaged = false;
};
