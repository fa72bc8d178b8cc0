#pragma once

#include <QIODevice>
#include <QList>

namespace tfx::paradox {

// Writes records as one chain of blocks numbered 1, 2, ... in file order: a 6-byte block
// header (next, previous, offset of the last record), the records packed from byte 6, zeros
// after them; each block encrypted when a key is given.
class ParadoxBlockChainWriter
{
public:
    ParadoxBlockChainWriter(int blockSize, int recordSize, quint32 key);

    int recordsPerBlock() const { return m_recordsPerBlock; }
    // Blocks needed for `records` records packed full.
    qint64 blocksFor(qint64 records) const;
    // Full blocks, the last one holding the rest.
    QList<int> fullBlocks(qint64 records) const;

    // `recordsPerBlock` gives the number of records in each block, in order; `records` holds
    // their sum times recordSize bytes. With `cutLast` the last block ends after its records
    // (encrypted: after the 256-byte chunk that holds the last of them).
    void write(QIODevice& out, const uchar* records, const QList<int>& recordsPerBlock,
               bool cutLast = false) const;

private:
    int m_blockSize;
    int m_recordSize;
    int m_recordsPerBlock;
    quint32 m_key;
};

} // namespace tfx::paradox
