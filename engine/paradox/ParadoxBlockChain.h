#pragma once

#include "ParadoxBlockSource.h"
#include "ParadoxHeader.h"

#include <QStringList>
#include <functional>

namespace tfx::paradox {

// One data block of the chain.
struct BlockVisit
{
    int number = 0;
    int count = 0; // records in the block
    BlockSource* source = nullptr;

    // The whole block, blockSize bytes, decrypted; valid until the source's next call.
    const uchar* block() const { return source->block(number); }
};

// The records of a block by its header (the offset of its last record, at byte 4), or -1 when
// the offset is one no block of the table can have.
int recordsInBlock(const TableHeader& header, const uchar* blockHeader);

// Whether `count` records of block `blockNumber` lie in the readable bytes of the file. Only a
// last block the file ends inside can fail this; it is damaged only then.
bool recordsInFile(const TableHeader& header, int blockNumber, int count);

// Walks the block chain of a validated header in chain order, taking each block's header from
// `blocks` only once its number has been checked, and checking every link: numbers inside the file,
// no block twice, back links, record counts inside the block and inside the file. Damage raises
// "Corrupt file - other than header."; disagreements the walk can settle (record total, last block)
// are added to `warnings`.
void walkBlocks(const TableHeader& header, BlockSource& blocks,
                const std::function<void(const BlockVisit&)>& visit, QStringList* warnings);

} // namespace tfx::paradox
