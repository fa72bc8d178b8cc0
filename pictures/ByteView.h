/*
 * Reads through a pointer and a length that it does not own, so the bytes must outlive the view.
 * Each accessor checks its range first and throws InvalidPictureData when the range falls outside,
 * and sub-views keep the same check.
 */
#pragma once

#include "InvalidPictureData.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace tfx {

// A read-only window on bytes with little-endian accessors that check every offset, so a
// decoder never reads outside its input.
class ByteView
{
public:
    ByteView() = default;
    // A negative size gives an empty view.
    ByteView(const uchar* data, qsizetype size) : m_data(data), m_size(size < 0 ? 0 : size) {}
    explicit ByteView(const QByteArray& bytes)
        : ByteView(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size())
    {}

    const uchar* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    bool contains(qint64 offset, qint64 length) const
    {
        // Comparing length with m_size - offset, instead of adding offset and length, keeps huge
        // values from overflowing. An offset equal to the size with length 0 passes and gives an
        // empty tail.
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    void require(qint64 offset, qint64 length) const
    {
        if (!contains(offset, length))
            throw InvalidPictureData("data out of range");
    }
    ByteView mid(qint64 offset, qint64 length) const
    {
        require(offset, length);
        return ByteView(m_data + offset, qsizetype(length));
    }
    ByteView from(qint64 offset) const
    {
        require(offset, 0);
        return ByteView(m_data + offset, m_size - qsizetype(offset));
    }
    // The bytes from offset on, at most length of them (fewer where the view ends).
    ByteView upTo(qint64 offset, qint64 length) const
    {
        // Only the offset is checked. A length past the end is cut to what remains, and a negative
        // length gives an empty view: offset 8 and length 100 on 10 bytes yield 2 bytes.
        const ByteView rest = from(offset);
        return ByteView(rest.m_data,
                        length < rest.m_size ? qsizetype(qMax<qint64>(length, 0)) : rest.m_size);
    }

    quint8 u8(qint64 offset) const
    {
        require(offset, 1);
        return m_data[offset];
    }
    quint16 u16(qint64 offset) const
    {
        require(offset, 2);
        // The order is little-endian: bytes 0x34, 0x12 give 0x1234.
        return quint16(m_data[offset] | (m_data[offset + 1] << 8));
    }
    quint32 u32(qint64 offset) const
    {
        require(offset, 4);
        return quint32(m_data[offset]) | (quint32(m_data[offset + 1]) << 8) |
               (quint32(m_data[offset + 2]) << 16) | (quint32(m_data[offset + 3]) << 24);
    }
    qint16 i16(qint64 offset) const { return qint16(u16(offset)); }
    // The signed forms reinterpret the unsigned bits, so 0xFFFF reads as -1.
    qint32 i32(qint64 offset) const { return qint32(u32(offset)); }
    float f32(qint64 offset) const
    {
        const quint32 bits = u32(offset);
        float value;
        // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uchar* m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace tfx
