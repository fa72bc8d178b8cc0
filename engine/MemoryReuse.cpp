#include "MemoryReuse.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tfx {

void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    // Blocks up to 32 MiB (the most glibc allows; a column of two million rows is at most
    // 16 MiB) from the heap rather than from mappings of their own, and the heap's free top
    // kept up to 1 GiB. One heap for every thread: a table decoded on a thread of its own
    // leaves its memory where the next version, decoded on another, finds it.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace tfx
