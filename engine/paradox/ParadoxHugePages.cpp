/*
 * Advises the kernel to use huge pages for the whole 2 MiB-aligned stretches inside a memory
 * range, where the platform supports it.
 */
#include "ParadoxHugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace tfx::paradox {

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

} // namespace

void preferHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The range is shrunk inward to 2 MiB boundaries; for example, a 3 MiB range starting 1 MiB
    // past a boundary covers exactly one stretch.
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(hugePage - 1);
    if (data && end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace tfx::paradox
