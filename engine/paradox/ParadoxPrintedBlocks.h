#pragma once

#include "ParadoxBlockSource.h"
#include "ParadoxFileBlocks.h"
#include "ParadoxHeader.h"

#include <vector>

namespace tfx::paradox {

class TableFile;

// The blocks of an unencrypted table file with the fingerprint of every block's records worked
// out ahead, by two threads at once, each reading half of the file. A table read again after
// another program changed it then reads whole, a second time, only the blocks whose records
// changed.
class PrintedBlocks : public BlockSource
{
public:
    // Reads the whole file; raises EDBEngineError when a read fails.
    PrintedBlocks(const TableHeader& header, const TableFile& file);

    const uchar* block(int number) override;
    const uchar* blockHeader(int number) override;
    const BlockPrint* print(int number) const override;

private:
    void printRange(int first, int end); // blocks [first, end)

    const TableHeader& m_header;
    const TableFile& m_file;
    std::vector<uchar> m_heads;       // the first six bytes of each block, block 1 first
    std::vector<BlockPrint> m_prints; // by block, from 1
    std::vector<quint8> m_printed;    // 1: the block's header counted records it can hold
    FileBlocks m_blocks;              // the blocks read whole
};

} // namespace tfx::paradox
