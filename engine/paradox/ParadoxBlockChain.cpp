#include "ParadoxBlockChain.h"

#include "ParadoxErrors.h"

#include <vector>

namespace tfx::paradox {

void walkBlocks(const TableHeader& h, BlockSource& blocks,
                const std::function<void(const BlockVisit&)>& visit, QStringList* warnings)
{
    const int usable = qMin(h.fileBlocks, h.physicalBlocks);
    std::vector<bool> visited(size_t(usable) + 1, false);
    const int maxLast = h.blockSize - 6 - h.recordSize;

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
        const int last = qint16(block[4] | (block[5] << 8));
        if (back != previous)
            throwCorruptFile(h.path);
        int count = 0;
        if (last != -h.recordSize) {
            if (last < 0 || last > maxLast || last % h.recordSize != 0)
                throwCorruptFile(h.path);
            count = last / h.recordSize + 1;
        }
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
