/*
 * Accumulates a little-endian byte stream in one QByteArray through chainable appenders, where
 * each wider writer splits its value down to u8. The patch methods overwrite bytes already
 * written, so a size or count that is only known at the end can be filled in afterwards.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tfx::test {

// Builds little-endian binary files byte by byte, for hand-made picture files.
class ByteWriter
{
public:
    ByteWriter& u8(int v)
    {
        m_bytes.append(char(v & 0xff));
        return *this;
    }
    ByteWriter& u16(int v) { return u8(v).u8(v >> 8); }
    // Taking qint64 lets unsigned values of 2^31 and above pass unchanged; 0x464D4520, for
    // example, is written as 20 45 4D 46.
    ByteWriter& u32(qint64 v) { return u16(int(v & 0xffff)).u16(int((v >> 16) & 0xffff)); }
    ByteWriter& i32(qint32 v) { return u32(quint32(v)); }
    ByteWriter& bytes(const QByteArray& b)
    {
        m_bytes.append(b);
        return *this;
    }
    ByteWriter& zeros(qsizetype n)
    {
        m_bytes.append(QByteArray(n, '\0'));
        return *this;
    }
    // at plus the written width must lie within the bytes already appended, because QByteArray's
    // operator[] does not grow the array.
    void patch32(qsizetype at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = char((v >> (8 * i)) & 0xff);
    }
    void patch16(qsizetype at, quint16 v)
    {
        m_bytes[at] = char(v & 0xff);
        m_bytes[at + 1] = char(v >> 8);
    }
    qsizetype size() const { return m_bytes.size(); }
    const QByteArray& data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace tfx::test
