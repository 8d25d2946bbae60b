#pragma once

// The framework's binary archive over a QIODevice: little-endian integers, counts and
// length-prefixed byte strings. Reading is bounded by the bytes that are really there:
// a count or a length larger than what remains is a file of unexpected format, never an
// allocation.

#include "Types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>

class QIODevice;

class CArchiveException
{
public:
    enum Cause { none, generic, badIndex, endOfFile, writeFailed };
    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    Cause m_cause;
};

// Thrown to abandon a load or save after the user has already been told why.
class CUserException
{
};

class CArchive
{
public:
    enum Mode { store = 0, load = 1 };

    CArchive(QIODevice* pFile, Mode nMode);

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    QIODevice* GetFile() const { return m_pFile; }
    // The name of the file, for messages; empty when the archive is over no named file.
    void SetFileName(const QString& name) { m_strFileName = name; }
    const QString& GetFileName() const { return m_strFileName; }

    // Bytes left to read.
    qint64 BytesLeft() const;

    void WriteInt32(std::int32_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteByte(std::uint8_t value);
    void Write(const QByteArray& bytes);
    void WriteCount(std::uint32_t count);
    void WriteString(const QByteArray& text);

    std::int32_t ReadInt32();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::uint8_t ReadByte();
    QByteArray Read(qint64 nLen);
    std::uint32_t ReadCount();
    // A string longer than nMaxLen is a file of unexpected format, refused before any
    // memory is taken for it.
    QByteArray ReadString(qint64 nMaxLen = std::numeric_limits<qint64>::max());

    // Strings that name files: their bytes are the file system's, kept exactly
    // (FileSystemName.h).
    void WritePath(const QString& path);
    QString ReadPath(qint64 nMaxLen = std::numeric_limits<qint64>::max());

private:
    void ReadExact(void* pBuf, qint64 nLen);
    void WriteExact(const void* pBuf, qint64 nLen);

    QIODevice* m_pFile;
    Mode m_nMode;
    QString m_strFileName;
};
