#pragma once

#include "ParadoxBlockSource.h"
#include "ParadoxHeader.h"

#include <vector>

namespace tfx::paradox {

// The blocks of a file held whole in memory.
class MemoryBlocks : public BlockSource
{
public:
    MemoryBlocks(const TableHeader& header, const uchar* file);
    const uchar* block(int number) override;

private:
    const TableHeader& m_header;
    const uchar* m_file;
    std::vector<uchar> m_scratch; // a decrypted copy, or a copy of a block the file ends inside
    int m_copied = 0;             // the block in m_scratch
};

} // namespace tfx::paradox
