/*
 * Reads the whole table file once at construction, in windows of up to 128 KiB, and keeps for each
 * block its six-byte header and a fingerprint of the records that header counts. The file is split
 * at a middle block and both halves are printed at the same time, each into its own slots of the
 * shared vectors. Later calls index those vectors by block number minus one. Whole blocks are
 * fetched again through FileBlocks.
 */
#include "ParadoxPrintedBlocks.h"

#include "ParadoxBlockChain.h"
#include "ParadoxFile.h"
#include "ParadoxSideBySide.h"

#include <cstring>

namespace tfx::paradox {

namespace {

// 131072 bytes; with 4096-byte blocks, one read covers 32 blocks.
constexpr int windowBytes = 1 << 17;

} // namespace

PrintedBlocks::PrintedBlocks(const TableHeader& header, const TableFile& file)
    : m_header(header), m_file(file), m_blocks(header, file)
{
    // Only blocks that both the header counts and the file holds are printed; a negative count
    // clamps to zero, so the vectors are empty.
    const int usable = qMax(0, qMin(header.fileBlocks, header.physicalBlocks));
    m_heads.resize(size_t(usable) * blockHeaderSize);
    m_prints.resize(size_t(usable));
    m_printed.resize(size_t(usable), 0);
    // With 7 usable blocks, middle is 4: one side prints blocks 4 to 7, the other 1 to 3. Neither
    // touches the other's slots.
    const int middle = 1 + usable / 2;
    runSideBySide([&] { printRange(middle, usable + 1); }, [&] { printRange(1, middle); });
}

void PrintedBlocks::printRange(int first, int end)
{
    const int size = m_header.blockSize;
    const int rs = m_header.recordSize;
    std::vector<uchar> window;
    for (int number = first; number < end;) {
        // qMax keeps at least one block per read when a block is larger than the window; the last
        // window is cut to the blocks left in the range.
        const int count = qMin(qMax(1, windowBytes / size), end - number);
        window.resize(size_t(count) * size_t(size));
        readBlocks(m_header, m_file, number, count, window.data());
        for (int i = 0; i < count; ++i, ++number) {
            const uchar* block = window.data() + size_t(i) * size_t(size);
            const size_t at = size_t(number - 1);
            std::memcpy(&m_heads[at * blockHeaderSize], block, blockHeaderSize);
            // A count the chain walk would refuse is not printed.
            const int records = recordsInBlock(m_header, block);
            if (records < 0 || !recordsInFile(m_header, number, records))
                continue;
            // Only the counted records are fingerprinted, records × recordSize bytes, so the slack
            // after them does not affect the print.
            m_prints[at] = BlockPrint::of(block + blockHeaderSize, size_t(records) * size_t(rs));
            m_printed[at] = 1;
        }
    }
}

const uchar* PrintedBlocks::block(int number)
{
    return m_blocks.block(number);
}

const uchar* PrintedBlocks::blockHeader(int number)
{
    return &m_heads[size_t(number - 1) * blockHeaderSize];
}

const BlockPrint* PrintedBlocks::print(int number) const
{
    const size_t at = size_t(number - 1);
    // A block whose count was refused has no print: the caller gets nullptr.
    return m_printed[at] ? &m_prints[at] : nullptr;
}

} // namespace tfx::paradox
