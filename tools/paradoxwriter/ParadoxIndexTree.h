#pragma once

#include <QByteArray>
#include <QList>

namespace tfx::paradox {

// The B-tree of a .PX or .YGn file, built from one entry per block of the file it indexes:
// the key of that block's first record, the block number and its record count. Entries are
// the key bytes followed by three Shorts (block, count, 0). Levels above the first hold one
// entry per block of the level below, with the sum of its counts (capped at 32767, the
// largest Short). The root is block 1; the chain runs from the root down, level by level, so
// that readers walking the chain meet the root first.
class ParadoxIndexTree
{
public:
    ParadoxIndexTree(int keyLength, int blockSize);

    void addLeafEntry(const uchar* key, int block, int count);
    void build();

    int recordSize() const { return m_keyLength + 6; }
    int levels() const { return m_levels; }
    int blockCount() const { return int(m_blockCounts.size()); }
    quint32 entryCount() const { return quint32(m_records.size() / recordSize()); }
    // Index records of all blocks in chain order, and how many each block holds.
    const QByteArray& records() const { return m_records; }
    const QList<int>& recordsPerBlock() const { return m_blockCounts; }

private:
    int m_keyLength;
    int m_capacity;
    QByteArray m_leafKeys;
    QList<int> m_leafBlocks;
    QList<int> m_leafCounts;
    QByteArray m_records;
    QList<int> m_blockCounts;
    int m_levels = 0;
};

} // namespace tfx::paradox
