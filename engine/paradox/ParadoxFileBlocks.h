#pragma once

#include "ParadoxBlockSource.h"
#include "ParadoxHeader.h"

#include <vector>

namespace tfx::paradox {

class TableFile;

// Reads blocks [first, first + count) into `into`, count × blockSize bytes: what the file holds
// of them, zeros past its end (a last block cut short). Raises EDBEngineError when a read fails.
void readBlocks(const TableHeader& header, const TableFile& file, int first, int count,
                uchar* into);

// The blocks of a table file, read as the walk asks for them. While the chain runs on through
// consecutive blocks, each read takes in more of the blocks that follow (up to 128 KiB), so that
// a table written in order is read in a few large reads without ever holding the whole file.
class FileBlocks : public BlockSource
{
public:
    FileBlocks(const TableHeader& header, const TableFile& file);
    const uchar* block(int number) override;

private:
    const TableHeader& m_header;
    const TableFile& m_file;
    std::vector<uchar> m_window;
    int m_first = 0; // the blocks in the window: [m_first, m_first + m_count)
    int m_count = 0;
};

} // namespace tfx::paradox
