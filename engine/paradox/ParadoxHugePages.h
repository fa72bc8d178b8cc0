#pragma once

#include <cstddef>
#include <vector>

namespace tfx::paradox {

// Asks the kernel to back the 2 MiB stretches of [data, data + bytes) with huge pages when they
// are first touched. Large arrays filled once from a table (millions of rows) then fault a few
// dozen times instead of thousands, and lookups at random in them miss the TLB far less. Only
// advice: where the kernel has no huge pages to give, or none of the range is a whole stretch,
// nothing changes.
void preferHugePages(const void* data, std::size_t bytes);

// Room for `count` elements at once, on huge pages where it is large.
template <typename T> void reserveLarge(std::vector<T>& array, std::size_t count)
{
    array.reserve(count);
    preferHugePages(array.data(), array.capacity() * sizeof(T));
}

} // namespace tfx::paradox
