#include "HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace tfx {

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

} // namespace

void preferHugePages(void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(hugePage - 1);
    if (data && end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void readyHeapForLargeData(std::size_t bytes)
{
    // A block of that size comes from the top of the heap, which grows for it; freed untouched,
    // it stays there as the heap's free top, advised, and the next blocks are cut from it.
    if (void* block = std::malloc(bytes)) {
        preferHugePages(block, bytes);
        std::free(block);
    }
}

} // namespace tfx
