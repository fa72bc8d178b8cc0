/*
 * Prepares the updates a primary index needs when one record is appended at the end of its table,
 * then applies them in write. The constructor reads the index header and walks the rightmost path
 * from the root, raising the record count of the last entry on each upper level. At the leaf level
 * it either raises the count of the data block's entry or adds an entry for a new data block. It
 * also bumps the header's change counter. Each change is kept as bytes at a file offset and only
 * those ranges are patched, so a constructor that throws leaves the file untouched.
 */
#include "ParadoxPrimaryIndexAppend.h"

#include "Exception.h"
#include "ParadoxBlockChain.h"
#include "ParadoxBlockLinks.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxTableReader.h"

#include <QFile>

namespace tfx::paradox {

namespace {

// Entries end with three Shorts: the block below, the records under it, a spare 0.
constexpr int entryTail = 6;
constexpr int countCap = 32767; // the largest Short

} // namespace

ParadoxPrimaryIndexAppend::ParadoxPrimaryIndexAppend(const QString& indexPath,
                                                     const QByteArray& key, int dataBlock,
                                                     bool newDataBlock, int previousLastBlock)
    : m_path(indexPath)
{
    const TableHeader header = TableReader::readHeader(indexPath, FileKind::PrimaryIndex);
    const int rs = header.recordSize;
    // The entry must be the key plus the three Shorts, the file unencrypted and the tree at least
    // one level deep.
    if (rs != key.size() + entryTail || header.isEncrypted() || header.indexLevels < 1)
        throw Exception(
            QStringLiteral("The primary index %1 does not match its table").arg(m_path));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1").arg(m_path));
    // Every structural mismatch below ends in this same exception.
    const auto fail = [&] {
        throw Exception(QStringLiteral("The primary index %1 cannot take a record at the end of "
                                       "its table")
                            .arg(m_path));
    };
    const auto readBlock = [&](int number) {
        // Block numbers are 1-based and must lie within the file's physical blocks.
        if (number < 1 || number > header.physicalBlocks || !file.seek(header.blockOffset(number)))
            fail();
        QByteArray block = file.read(header.blockSize);
        if (block.size() != header.blockSize)
            fail();
        return block;
    };

    // Down the rightmost path: one more record under each of its entries.
    int number = header.indexRoot;
    // Level indexLevels is the root, and level 1 holds the entries that point at data blocks.
    for (int level = header.indexLevels; level >= 1; --level) {
        QByteArray block = readBlock(number);
        auto* b = reinterpret_cast<uchar*>(block.data());
        const int count = recordsInBlock(header, b);
        if (count < 1)
            fail();
        uchar* last = b + blockHeaderSize + (count - 1) * rs;
        // A Short that does not decode counts as 0.
        const int below = int(decodeInteger(last + key.size(), 2).value_or(0));
        const int records = int(decodeInteger(last + key.size() + 2, 2).value_or(0));
        const qint64 at = header.blockOffset(number);
        if (level > 1) {
            // Capped at 32767. Only the changed entry is recorded, at its offset in the file.
            encodeInteger(last + key.size() + 2, 2, qMin(records + 1, countCap));
            m_changes.append({at + (last - b), QByteArray(reinterpret_cast<char*>(last), rs)});
            number = below;
            continue;
        }
        // The last leaf entry must point at the table's former last block, so the appended record
        // falls under the rightmost path.
        if (below != previousLastBlock)
            fail();
        // The record went into the existing last data block, so only its entry's count grows.
        if (!newDataBlock) {
            encodeInteger(last + key.size() + 2, 2, qMin(records + 1, countCap));
            m_changes.append({at + (last - b), QByteArray(reinterpret_cast<char*>(last), rs)});
            break;
        }
        // A new data block adds an entry to the leaf, which must have room for it.
        if (count >= header.maxRecordsPerBlock())
            fail(); // a full leaf would have to split
        QByteArray entry = key + QByteArray(entryTail, '\0');
        auto* e = reinterpret_cast<uchar*>(entry.data());
        encodeInteger(e + key.size(), 2, dataBlock);
        // The new entry covers one record in the new data block.
        encodeInteger(e + key.size() + 2, 2, 1);
        encodeInteger(e + key.size() + 4, 2, 0);
        m_changes.append({at + blockHeaderSize + qint64(count) * rs, entry});
        // The leaf's header is rewritten with the new last-record offset.
        setRecordsInBlock(b, count + 1, rs);
        m_changes.append({at, block.left(blockHeaderSize)});
    }

    // The header: one more entry when a block came, and the change counter.
    if (!file.seek(0))
        fail();
    QByteArray head = file.read(fixedHeaderSize);
    if (head.size() != fixedHeaderSize)
        fail();
    auto* h = reinterpret_cast<uchar*>(head.data());
    // The header's record count grows only when an entry was added.
    if (newDataBlock)
        putHeaderU32(h + headerOffset::numRecords, header.numRecords + 1);
    // The change counter wraps at 256.
    h[headerOffset::changeCount1] = uchar(h[headerOffset::changeCount1] + 1);
    m_changes.append({0, head});
}

void ParadoxPrimaryIndexAppend::write() const
{
    QFile file(m_path);
    // Changes are applied in the order they were recorded, with the header last.
    if (!file.open(QIODevice::ReadWrite))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    for (const Change& change : m_changes) {
        if (!file.seek(change.offset) || file.write(change.bytes) != change.bytes.size())
            throw Exception(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
    }
    if (!file.flush())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(m_path, file.errorString()));
}

} // namespace tfx::paradox
