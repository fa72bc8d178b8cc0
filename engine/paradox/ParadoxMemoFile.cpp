/*
 * Reads memo and blob values from a .MB file, decrypting them with the table's key when it is
 * nonzero. open checks that the file holds at least the 4096-byte header and that its first byte
 * is 0. read splits a locator into a 4096-aligned block offset and a slot byte. Slot 0xFF means
 * the value fills its own block, described by a 9-byte header; slots up to 0x3F index a table of
 * 5-byte entries in a shared block. Every read goes through readPlain, which bounds-checks the
 * range and decrypts whole 256-byte units.
 */
#include "ParadoxMemoFile.h"

#include "ParadoxCipher.h"
#include "ParadoxFile.h"

namespace tfx::paradox {

namespace {

constexpr qint64 mbHeaderSize = 4096;
constexpr qint64 mbUnit = 4096;
// A shared block holds a 12-byte header, then 64 entries of 5 bytes each.
constexpr int suballocatedHeader = 12;
constexpr int ownBlockHeader = 9;
constexpr quint8 ownBlockType = 2;
constexpr quint8 suballocatedType = 3;

quint16 u16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

} // namespace

MemoFile::MemoFile(std::unique_ptr<TableFile> file, qint64 size, quint32 key)
    : m_file(std::move(file)), m_size(size), m_key(key)
{}

MemoFile::~MemoFile() = default;

std::shared_ptr<MemoFile> MemoFile::open(const QString& path, quint32 key)
{
    // Failures yield nullptr rather than an exception.
    auto file = TableFile::open(path, TableFile::Access::Read, nullptr);
    if (!file)
        return nullptr;
    const auto stamp = file->stamp();
    if (!stamp || stamp->size < mbHeaderSize)
        return nullptr;
    std::shared_ptr<MemoFile> memo(new MemoFile(std::move(file), stamp->size, key));
    // The first byte is read through readPlain so it is decrypted when a key is set.
    const auto head = memo->readPlain(0, 1);
    if (!head || uchar(head->at(0)) != 0)
        return nullptr; // the first block of a .MB file is its header (type 0)
    return memo;
}

// Reads a range, decrypting the 256-byte units that contain it.
std::optional<QByteArray> MemoFile::readPlain(qint64 offset, qint64 length) const
{
    // Testing `length > m_size - offset` instead of `offset + length > m_size` avoids overflow.
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return std::nullopt;
    if (m_key == 0) {
        QByteArray out(qsizetype(length), Qt::Uninitialized);
        if (length && !m_file->readAt(offset, out.data(), length))
            return std::nullopt;
        return out;
    }
    // Example: offset 300, length 100 gives start 256 and end 512 (capped at m_size). The 256-byte
    // unit is decrypted and mid(44, 100) is returned.
    const qint64 start = offset & ~qint64(255);
    const qint64 end = qMin(m_size, (offset + length + 255) & ~qint64(255));
    QByteArray units(qsizetype(end - start), Qt::Uninitialized);
    if (!m_file->readAt(start, units.data(), end - start))
        return std::nullopt;
    decryptMemo(reinterpret_cast<uchar*>(units.data()), units.size(), m_key);
    return units.mid(qsizetype(offset - start), qsizetype(length));
}

std::optional<QByteArray> MemoFile::read(quint32 locator, quint32 length, PxType type) const
{
    // Example: locator 0x2003 gives block offset 8192 and slot 3.
    const qint64 blockOffset = locator & ~quint32(0xFF);
    const int slot = int(locator & 0xFF);
    if (blockOffset < mbHeaderSize || blockOffset % mbUnit != 0 || blockOffset >= m_size)
        return std::nullopt;

    if (slot == 0xFF) {
        const auto head = readPlain(blockOffset, ownBlockHeader);
        if (!head)
            return std::nullopt;
        const auto* h = reinterpret_cast<const uchar*>(head->constData());
        // The own-block header stores the type at byte 0, a u16 unit count at byte 1 and a u32
        // length at byte 3. The stored length must equal the record's length and fit in units·4096
        // bytes after the header.
        const qint64 units = u16(h + 1);
        const quint32 stored = u32(h + 3);
        if (h[0] != ownBlockType || stored != length || units < 1 ||
            ownBlockHeader + qint64(length) > units * mbUnit)
            return std::nullopt;
        // A graphic value starts with 8 bytes of its own header.
        const qint64 skip = type == PxType::Graphic && length >= 8 ? 8 : 0;
        return readPlain(blockOffset + ownBlockHeader + skip, qint64(length) - skip);
    }

    if (slot > 0x3F)
        return std::nullopt;
    const auto head = readPlain(blockOffset, suballocatedHeader + 64 * 5);
    if (!head)
        return std::nullopt;
    const auto* h = reinterpret_cast<const uchar*>(head->constData());
    if (h[0] != suballocatedType)
        return std::nullopt;
    // Each entry stores the data offset in 16-byte units at byte 0, the chunk count at byte 1 and
    // the bytes used in the last chunk at byte 4. For example, 3 chunks with entry[4] = 5 hold 37
    // bytes.
    const uchar* entry = h + suballocatedHeader + 5 * slot;
    const qint64 dataOffset = qint64(entry[0]) * 16;
    const qint64 chunks = entry[1];
    // A chunk count of 0 gives -1, which never equals a length, so such a slot always fails.
    const qint64 stored = chunks == 0 ? -1 : (chunks - 1) * 16 + entry[4];
    // The data must start past the entry table and end within the block's 4096 bytes.
    if (stored != qint64(length) || dataOffset < suballocatedHeader + 64 * 5 ||
        dataOffset + qint64(length) > mbUnit)
        return std::nullopt;
    return readPlain(blockOffset + dataOffset, length);
}

} // namespace tfx::paradox
