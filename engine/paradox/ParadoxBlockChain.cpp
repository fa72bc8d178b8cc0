/*
 * Follows and checks a table's chain of data blocks. Each block header holds little-endian links
 * to the next and previous block and the offset of its last record, and the record count comes
 * from that offset. walkBlocks starts at the header's first block and checks every link before it
 * hands the block to the visitor.
 */
#include "ParadoxBlockChain.h"

#include "ParadoxErrors.h"

#include <vector>

namespace tfx::paradox {

int recordsInBlock(const TableHeader& h, const uchar* blockHeader)
{
    const int last = qint16(blockHeader[4] | (blockHeader[5] << 8));
    // An offset of minus one record marks a block with no records.
    if (last == -h.recordSize)
        return 0;
    const int maxLast = h.blockSize - 6 - h.recordSize;
    if (last < 0 || last > maxLast || last % h.recordSize != 0)
        return -1;
    // For example, with recordSize 20, an offset of 40 means records at 0, 20 and 40, so 40 / 20 +
    // 1 = 3.
    return last / h.recordSize + 1;
}

bool recordsInFile(const TableHeader& h, int blockNumber, int count)
{
    return blockHeaderSize + qint64(count) * h.recordSize <= h.readableBytes(blockNumber);
}

void walkBlocks(const TableHeader& h, BlockSource& blocks,
                const std::function<void(const BlockVisit&)>& visit, QStringList* warnings)
{
    const int usable = qMin(h.fileBlocks, h.physicalBlocks);
    // The vector is indexed by block number, so slot 0 is unused. A number met twice would mean a
    // loop in the chain.
    std::vector<bool> visited(size_t(usable) + 1, false);

    qint64 total = 0;
    int previous = 0;
    int current = h.firstBlock;
    while (current != 0) {
        if (current < 1 || current > usable || visited[size_t(current)])
            throwCorruptFile(h.path);
        visited[size_t(current)] = true;
        const uchar* block = blocks.blockHeader(current);
        const int next = block[0] | (block[1] << 8);
        const int back = block[2] | (block[3] << 8);
        const int count = recordsInBlock(h, block);
        // The back link must name the block visited just before; the first block must link back to
        // 0.
        if (back != previous || count < 0 || !recordsInFile(h, current, count))
            throwCorruptFile(h.path);
        total += count;
        visit(BlockVisit{current, count, &blocks});
        previous = current;
        current = next;
    }
    if (warnings) {
        if (total != qint64(h.numRecords))
            *warnings << QStringLiteral("The header counts %1 records, the blocks hold %2.")
                             .arg(h.numRecords)
                             .arg(total);
        if (previous != h.lastBlock)
            *warnings << QStringLiteral("The chain ends at block %1, the header says %2.")
                             .arg(previous)
                             .arg(h.lastBlock);
    }
}

} // namespace tfx::paradox
