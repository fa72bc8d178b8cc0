/*
 * Writes a table's records as a chain of fixed-size blocks. The constructor fixes how many records
 * fit after the 6-byte block header, and blocksFor and fullBlocks plan a packing for a record
 * count. write lays out each block in one reused buffer, links it to its neighbours, encrypts it
 * when a key is set and writes it out.
 */
#include "ParadoxBlockChainWriter.h"

#include "Exception.h"
#include "ParadoxBlockLinks.h"
#include "ParadoxCipher.h"

#include <cstring>

namespace tfx::paradox {

ParadoxBlockChainWriter::ParadoxBlockChainWriter(int blockSize, int recordSize, quint32 key)
    : m_blockSize(blockSize), m_recordSize(recordSize),
      m_recordsPerBlock((blockSize - 6) / recordSize), m_key(key)
{
    if (m_recordsPerBlock < 1)
        throw Exception(QStringLiteral("A record of %1 bytes does not fit in a %2-byte block")
                            .arg(recordSize)
                            .arg(blockSize));
}

qint64 ParadoxBlockChainWriter::blocksFor(qint64 records) const
{
    // Rounded up, e.g. 45 records at 20 per block need 3 blocks, and 0 records need 0 blocks.
    return (records + m_recordsPerBlock - 1) / m_recordsPerBlock;
}

QList<int> ParadoxBlockChainWriter::fullBlocks(qint64 records) const
{
    QList<int> counts;
    // e.g. 45 records at 20 per block give 20, 20 and 5, while no records give an empty list.
    for (qint64 left = records; left > 0; left -= m_recordsPerBlock)
        counts.append(int(qMin<qint64>(left, m_recordsPerBlock)));
    return counts;
}

void ParadoxBlockChainWriter::write(QIODevice& out, const uchar* records,
                                    const QList<int>& recordsPerBlock, bool cutLast) const
{
    QByteArray block(m_blockSize, '\0');
    auto* b = reinterpret_cast<uchar*>(block.data());
    const int blocks = int(recordsPerBlock.size());
    for (int i = 0; i < blocks; ++i) {
        const int count = recordsPerBlock[i];
        const quint16 number = quint16(i + 1);
        // Block i is numbered i + 1. The last block's next and the first block's previous are 0.
        const quint16 next = i + 1 < blocks ? quint16(i + 2) : 0;
        const quint16 previous = quint16(i);
        // Cleared each time so the bytes after the records are zeros and nothing of the previous
        // block remains.
        std::memset(b, 0, size_t(m_blockSize));
        setBlockLinks(b, next, previous);
        setRecordsInBlock(b, count, m_recordSize);
        std::memcpy(b + 6, records, size_t(count) * size_t(m_recordSize));
        records += qsizetype(count) * m_recordSize;
        // Encrypted with the block's own number after the header and records are in place. A key
        // of 0 leaves the block plain.
        if (m_key)
            encryptBlock(b, m_blockSize, m_key, number);
        int length = m_blockSize;
        if (cutLast && i == blocks - 1) {
            // The cut length is rounded up to whole cipher chunks when encrypted, e.g. with
            // 256-byte chunks 6 + 5 × 100 = 506 becomes 512.
            length = 6 + count * m_recordSize;
            if (m_key)
                length = (length + cipherChunkSize - 1) / cipherChunkSize * cipherChunkSize;
        }
        // A short write throws, and the blocks already written stay on the device.
        if (out.write(block.constData(), length) != length)
            throw Exception(QStringLiteral("Cannot write a block: %1").arg(out.errorString()));
    }
}

} // namespace tfx::paradox
