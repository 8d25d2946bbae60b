#pragma once

// A reader of little-endian values over bytes from outside. Every read is checked against
// the bytes that are there: a read past the end yields zero, moves to the end and leaves
// the reader failed, so a parser can read a whole structure and test Ok() once.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

class CByteReader
{
public:
    CByteReader() = default;
    explicit CByteReader(QByteArrayView data) : m_data(data) {}

    qsizetype Pos() const { return m_pos; }
    qsizetype Size() const { return m_data.size(); }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    bool Ok() const { return m_ok; }
    QByteArrayView Data() const { return m_data; }

    bool Seek(qsizetype pos);
    bool Skip(qsizetype count);

    quint8 U8();
    quint16 U16();
    qint16 I16() { return static_cast<qint16>(U16()); }
    quint32 U32();
    qint32 I32() { return static_cast<qint32>(U32()); }

    // The bytes up to the next NUL, which is consumed; without a NUL before the end the
    // reader fails and the rest is returned.
    QByteArray StringZ();
    QByteArrayView Bytes(qsizetype count);

    // The help compiler's packed numbers: the low bit of the first byte (or word) says
    // whether the short or the long form follows.
    quint16 CompressedUShort();
    qint16 CompressedShort();
    quint32 CompressedULong();
    qint32 CompressedLong();

private:
    bool Need(qsizetype count);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};
