#pragma once

#include "ParadoxBlockSource.h"
#include "ParadoxHeader.h"

#include <QStringList>
#include <functional>

namespace tfx::paradox {

// One data block of the chain, decrypted: `records` points at its first record.
struct BlockVisit
{
    int number = 0;
    const uchar* block = nullptr; // the whole block, blockSize bytes
    int count = 0;                // records in the block
};

// Walks the block chain of a validated header in chain order, taking each block from `blocks`
// only once its number has been checked, and checking every link: numbers inside the file, no
// block twice, back links, record counts inside the block. Damage raises "Corrupt file - other
// than header."; disagreements the walk can settle (record total, last block) are added to
// `warnings`.
void walkBlocks(const TableHeader& header, BlockSource& blocks,
                const std::function<void(const BlockVisit&)>& visit, QStringList* warnings);

} // namespace tfx::paradox
