#pragma once

#include <QtGlobal>
#include <cstddef>

namespace tfx::paradox {

// A fingerprint of the records of a block: 128 bits of XXH3 over their bytes. Blocks whose
// records have the same fingerprint are taken to hold the same records.
struct BlockPrint
{
    quint64 low = 0;
    quint64 high = 0;

    bool operator==(const BlockPrint&) const = default;
    static BlockPrint of(const uchar* records, size_t bytes);
};

struct BlockPrintHash
{
    size_t operator()(const BlockPrint& p) const { return size_t(p.low); }
};

// Where a walk of the block chain gets the bytes of a data block.
class BlockSource
{
public:
    virtual ~BlockSource() = default;

    // The whole block `number` (1-based, inside the file), decrypted; valid until the next call.
    // A failure to read raises EDBEngineError.
    virtual const uchar* block(int number) = 0;
    // The first six bytes of block `number` (its links and the offset of its last record),
    // decrypted; valid until the next call.
    virtual const uchar* blockHeader(int number) { return block(number); }
    // The fingerprint of the records of block `number`, as many as the header blockHeader()
    // gives counts, when the source worked it out ahead; nullptr otherwise.
    virtual const BlockPrint* print(int number) const
    {
        Q_UNUSED(number);
        return nullptr;
    }
};

} // namespace tfx::paradox
