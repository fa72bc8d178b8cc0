#pragma once

#include <QtGlobal>

namespace tfx::paradox {

// Where a walk of the block chain gets the bytes of a data block.
class BlockSource
{
public:
    virtual ~BlockSource() = default;

    // The whole block `number` (1-based, inside the file), decrypted; valid until the next call.
    // A failure to read raises EDBEngineError.
    virtual const uchar* block(int number) = 0;
};

} // namespace tfx::paradox
