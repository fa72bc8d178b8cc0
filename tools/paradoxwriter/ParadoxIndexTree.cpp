/*
 * Builds an index B-tree in memory. addLeafEntry collects leaf entries, and build then groups them
 * into levels of full blocks and numbers the blocks from the root down. It fills each upper entry
 * with the first key and the summed counts of its block below, then serializes every level into
 * index records with per-block counts. Keys are stored once in m_leafKeys, and entries on every
 * level refer to them by offset. build must run after all leaf entries are added, and each call
 * rebuilds the output from scratch.
 */
#include "ParadoxIndexTree.h"

#include "Exception.h"
#include "ParadoxFieldCodec.h"

#include <cstring>
#include <vector>

namespace tfx::paradox {

namespace {

constexpr int maxShort = 32767;

struct Entry
{
    qsizetype keyAt; // offset of the key in the leaf keys
    int block;
    int count;
};

} // namespace

ParadoxIndexTree::ParadoxIndexTree(int keyLength, int blockSize)
    : m_keyLength(keyLength), m_capacity((blockSize - 6) / (keyLength + 6))
{
    // With fewer than two entries per block, adding levels would never shrink the top one.
    if (m_capacity < 2)
        throw Exception(QStringLiteral("An index block of %1 bytes holds fewer than two keys of "
                                       "%2 bytes")
                            .arg(blockSize)
                            .arg(keyLength));
}

void ParadoxIndexTree::addLeafEntry(const uchar* key, int block, int count)
{
    m_leafKeys.append(reinterpret_cast<const char*>(key), m_keyLength);
    m_leafBlocks.append(block);
    m_leafCounts.append(count);
}

void ParadoxIndexTree::build()
{
    // Levels bottom-up, each a list of entries; every level is cut into full blocks.
    QList<QList<Entry>> levels;
    QList<Entry> level;
    for (int i = 0; i < m_leafBlocks.size(); ++i)
        level.append({qsizetype(i) * m_keyLength, m_leafBlocks[i], m_leafCounts[i]});
    levels.append(level);
    // Each new level holds one entry per block of the level below, e.g. 600 leaf entries at 255
    // per block give 3 entries, which fit, so there are two levels.
    while (levels.last().size() > m_capacity)
        levels.append(QList<Entry>(int((levels.last().size() + m_capacity - 1) / m_capacity)));
    m_levels = int(levels.size());

    // Block numbers top-down: the root is block 1.
    QList<int> firstBlock(m_levels);
    int next = 1;
    // Root level first, e.g. with levels of 600 and 3 entries the root is block 1 and the leaves
    // are blocks 2 to 4.
    for (int l = m_levels - 1; l >= 0; --l) {
        firstBlock[l] = next;
        next += int((levels[l].size() + m_capacity - 1) / m_capacity);
    }
    // Block numbers are written as Shorts.
    if (next - 1 > maxShort)
        throw Exception(QStringLiteral("The index needs more than %1 blocks").arg(maxShort));
    for (int l = 1; l < m_levels; ++l) {
        const QList<Entry>& below = levels[l - 1];
        for (qsizetype j = 0; j < levels[l].size(); ++j) {
            Entry& e = levels[l][j];
            const qsizetype from = j * m_capacity;
            const qsizetype to = qMin(below.size(), from + m_capacity);
            qint64 sum = 0;
            for (qsizetype k = from; k < to; ++k)
                sum += below[k].count;
            // An upper entry takes the first key of its block below and the capped sum of that
            // block's counts.
            e = {below[from].keyAt, firstBlock[l - 1] + int(j), int(qMin<qint64>(sum, maxShort))};
        }
    }

    m_records.clear();
    m_blockCounts.clear();
    std::vector<uchar> record(static_cast<size_t>(recordSize()));
    uchar* r = record.data();
    for (int l = m_levels - 1; l >= 0; --l) {
        for (qsizetype j = 0; j < levels[l].size(); ++j) {
            const Entry& e = levels[l][j];
            std::memcpy(r, m_leafKeys.constData() + e.keyAt, size_t(m_keyLength));
            encodeInteger(r + m_keyLength, 2, e.block);
            encodeInteger(r + m_keyLength + 2, 2, e.count);
            encodeInteger(r + m_keyLength + 4, 2, 0);
            m_records.append(reinterpret_cast<const char*>(r), recordSize());
            // A new block starts every m_capacity entries and at the start of each level.
            if (j % m_capacity == 0)
                m_blockCounts.append(0);
            ++m_blockCounts.last();
        }
    }
    // An empty tree has no records or blocks, while levels() still reports 1.
    if (m_leafBlocks.isEmpty()) {
        m_records.clear();
        m_blockCounts.clear();
    }
}

} // namespace tfx::paradox
