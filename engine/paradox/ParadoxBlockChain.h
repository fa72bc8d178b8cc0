#pragma once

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

// Walks the block chain of a validated header over the bytes of the whole file, in chain order,
// checking every link: numbers inside the file, no block twice, back links, record counts
// inside the block. Damage raises "Corrupt file - other than header."; disagreements the walk
// can settle (record total, last block) are added to `warnings`.
void walkBlocks(const TableHeader& header, const uchar* file,
                const std::function<void(const BlockVisit&)>& visit, QStringList* warnings);

} // namespace tfx::paradox
