/*
 * Turns integers, counts and strings into bytes and back, lowest byte first. All transfers end in
 * ReadExact or WriteExact, which throw a CArchiveException when the device moves fewer bytes than
 * asked. The device alone holds the position, so values must be read in the order and with the
 * types they were written. The mode is not checked by any transfer.
 */
#include "CArchive.h"

#include "FileSystemName.h"

#include <QIODevice>

CArchive::CArchive(QIODevice* pFile, Mode nMode) : m_pFile(pFile), m_nMode(nMode) {}

qint64 CArchive::BytesLeft() const
{
    // A sequential device has no size to subtract from, so only the bytes that have arrived count.
    if (m_pFile->isSequential())
        return m_pFile->bytesAvailable();
    return m_pFile->size() - m_pFile->pos();
}

void CArchive::ReadExact(void* pBuf, qint64 nLen)
{
    // Tested before the read, so a length that is too large fails without moving the device's
    // position.
    if (nLen < 0 || nLen > BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile);
    if (m_pFile->read(static_cast<char*>(pBuf), nLen) != nLen)
        throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::WriteExact(const void* pBuf, qint64 nLen)
{
    if (m_pFile->write(static_cast<const char*>(pBuf), nLen) != nLen)
        throw CArchiveException(CArchiveException::writeFailed);
}

void CArchive::WriteByte(std::uint8_t value)
{
    WriteExact(&value, 1);
}

void CArchive::WriteUInt16(std::uint16_t value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>(value >> 8)};
    WriteExact(bytes, 2);
}

void CArchive::WriteUInt32(std::uint32_t value)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
    WriteExact(bytes, 4);
}

void CArchive::WriteInt32(std::int32_t value)
{
    WriteUInt32(static_cast<std::uint32_t>(value));
}

void CArchive::Write(const QByteArray& bytes)
{
    WriteExact(bytes.constData(), bytes.size());
}

// A count below 0xFFFF is one 16-bit value; a larger one is 0xFFFF and 32 bits.
void CArchive::WriteCount(std::uint32_t count)
{
    // 0xFFFF is the marker, so that count itself takes the long form: 65534 is stored as FE FF,
    // 65535 as FF FF FF FF 00 00.
    if (count < 0xFFFF) {
        WriteUInt16(static_cast<std::uint16_t>(count));
        return;
    }
    WriteUInt16(0xFFFF);
    WriteUInt32(count);
}

// Lengths below 255 take one byte, up to 65533 three, from 65534 on seven. The prefix
// 0xFF 0xFFFE is never written: it marks strings of 16-bit characters.
void CArchive::WriteString(const QByteArray& text)
{
    const auto len = static_cast<std::uint32_t>(text.size());
    // Length 254 is stored as FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00.
    if (len < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(len));
    } else if (len < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(static_cast<std::uint16_t>(len));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(len);
    }
    Write(text);
}

std::uint8_t CArchive::ReadByte()
{
    unsigned char b = 0;
    ReadExact(&b, 1);
    return b;
}

std::uint16_t CArchive::ReadUInt16()
{
    unsigned char bytes[2];
    ReadExact(bytes, 2);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t CArchive::ReadUInt32()
{
    unsigned char bytes[4];
    ReadExact(bytes, 4);
    std::uint32_t value = 0;
    // Starts from the last byte, the highest, so the result does not depend on the byte order of
    // the machine.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

std::int32_t CArchive::ReadInt32()
{
    return static_cast<std::int32_t>(ReadUInt32());
}

QByteArray CArchive::Read(qint64 nLen)
{
    // ReadExact makes the same test, but only after the array would have been allocated.
    if (nLen < 0 || nLen > BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile);
    QByteArray bytes(static_cast<qsizetype>(nLen), Qt::Uninitialized);
    ReadExact(bytes.data(), nLen);
    return bytes;
}

std::uint32_t CArchive::ReadCount()
{
    const std::uint16_t count = ReadUInt16();
    if (count != 0xFFFF)
        return count;
    return ReadUInt32();
}

QByteArray CArchive::ReadString(qint64 nMaxLen)
{
    std::uint32_t len = ReadByte();
    if (len == 0xFF) {
        len = ReadUInt16();
        if (len == 0xFFFE) {
            // A string of 16-bit characters: this archive holds 8-bit text only.
            throw CArchiveException(CArchiveException::generic);
        }
        if (len == 0xFFFF)
            len = ReadUInt32();
    }
    // A string over the caller's limit raises generic; one within it but longer than the remaining
    // bytes raises endOfFile from Read.
    if (qint64(len) > nMaxLen)
        throw CArchiveException(CArchiveException::generic);
    return Read(len);
}

void CArchive::WritePath(const QString& path)
{
    WriteString(EncodeFileName(path));
}

QString CArchive::ReadPath(qint64 nMaxLen)
{
    // The limit counts the encoded bytes, not the characters of the decoded path.
    return DecodeFileName(ReadString(nMaxLen));
}
