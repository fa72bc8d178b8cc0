/*
 * Computes a block fingerprint as the 128-bit XXH3 hash of its record bytes, using the x86
 * dispatching variant when TFX_XXH3_DISPATCH is defined.
 */
#include "ParadoxBlockSource.h"

#include <xxhash.h>
#ifdef TFX_XXH3_DISPATCH
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>
#endif

namespace tfx::paradox {

BlockPrint BlockPrint::of(const uchar* records, size_t bytes)
{
#ifdef TFX_XXH3_DISPATCH
    const XXH128_hash_t hash = XXH3_128bits_dispatch(records, bytes);
#else
    const XXH128_hash_t hash = XXH3_128bits(records, bytes);
#endif
    return BlockPrint{hash.low64, hash.high64};
}

} // namespace tfx::paradox
