/*
 * Reads values from a byte view by moving one position forward, with Need as the bounds check
 * ahead of the fixed-size reads. A failure clears the ok flag for good, since no method sets it
 * again, even if Seek moves back to valid bytes. The packed-number readers look at the low bit of
 * the next byte without consuming it, then let U8, U16 or U32 read the chosen form.
 */
#include "CByteReader.h"

bool CByteReader::Need(qsizetype count)
{
    // Comparing with what remains, instead of adding count to the position, cannot overflow.
    if (count >= 0 && count <= Remaining())
        return true;
    m_ok = false;
    m_pos = m_data.size();
    return false;
}

bool CByteReader::Seek(qsizetype pos)
{
    if (pos < 0 || pos > m_data.size()) {
        m_ok = false;
        m_pos = m_data.size();
        return false;
    }
    m_pos = pos;
    return true;
}

bool CByteReader::Skip(qsizetype count)
{
    if (!Need(count))
        return false;
    m_pos += count;
    return true;
}

quint8 CByteReader::U8()
{
    if (!Need(1))
        return 0;
    return static_cast<quint8>(m_data[m_pos++]);
}

quint16 CByteReader::U16()
{
    if (!Need(2))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
    m_pos += 2;
    // Joining single bytes makes the result independent of the host's byte order and of alignment:
    // 0x34 0x12 gives 0x1234.
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 CByteReader::U32()
{
    if (!Need(4))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
    m_pos += 4;
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) |
           (static_cast<quint32>(p[2]) << 16) | (static_cast<quint32>(p[3]) << 24);
}

QByteArray CByteReader::StringZ()
{
    const qsizetype start = m_pos;
    const qsizetype nul = m_data.indexOf('\0', m_pos);
    if (nul < 0) {
        m_ok = false;
        m_pos = m_data.size();
        return m_data.sliced(start).toByteArray();
    }
    m_pos = nul + 1;
    return m_data.sliced(start, nul - start).toByteArray();
}

QByteArrayView CByteReader::Bytes(qsizetype count)
{
    if (!Need(count))
        return {};
    // The view shares the reader's bytes and is valid only as long as they are.
    const QByteArrayView bytes = m_data.sliced(m_pos, count);
    m_pos += count;
    return bytes;
}

quint16 CByteReader::CompressedUShort()
{
    if (AtEnd()) {
        m_ok = false;
        return 0;
    }
    // Halving drops the form bit: 0x0A gives 5, while 0x0B 0x01 is the word 0x010B and gives 133.
    if ((static_cast<quint8>(m_data[m_pos]) & 1) == 0)
        return U8() / 2;
    return U16() / 2;
}

qint16 CByteReader::CompressedShort()
{
    if (AtEnd()) {
        m_ok = false;
        return 0;
    }
    // The short form spans -64 to 63: 0x82 is 130, halved 65, less 64 is 1.
    if ((static_cast<quint8>(m_data[m_pos]) & 1) == 0)
        return static_cast<qint16>(U8() / 2 - 0x40);
    return static_cast<qint16>(U16() / 2 - 0x4000);
}

quint32 CByteReader::CompressedULong()
{
    if (AtEnd()) {
        m_ok = false;
        return 0;
    }
    if ((static_cast<quint8>(m_data[m_pos]) & 1) == 0)
        return U16() / 2u;
    return U32() / 2u;
}

qint32 CByteReader::CompressedLong()
{
    if (AtEnd()) {
        m_ok = false;
        return 0;
    }
    if ((static_cast<quint8>(m_data[m_pos]) & 1) == 0)
        return static_cast<qint32>(U16() / 2) - 0x4000;
    return static_cast<qint32>(U32() / 2u) - 0x4000000;
}
