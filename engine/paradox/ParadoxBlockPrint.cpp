#include "ParadoxBlockSource.h"

#include <xxhash.h>

namespace tfx::paradox {

BlockPrint BlockPrint::of(const uchar* records, size_t bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(records, bytes);
    return BlockPrint{hash.low64, hash.high64};
}

} // namespace tfx::paradox
