#include "MemoryReuse.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tfx {

void keepFreedMemoryForReuse()
{
#ifdef __GLIBC__
    // Every block from the heap rather than from a mapping of its own, however large: glibc
    // maps a block of more than 32 MiB at least, and a column of eight million rows takes 64.
    // The heap's free top is kept up to 1 GiB. One heap for every thread: a table decoded on a
    // thread of its own leaves its memory where the next version, decoded on another, finds it.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace tfx
