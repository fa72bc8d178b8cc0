/*
 * Stores rows in one flat vector, width values per row, with row r starting at r × width.
 */
#include "RowBuffer.h"

namespace tfx {

void RowBuffer::reset(int width)
{
    // Swapping with an empty vector gives the capacity back, which clear() would keep.
    std::vector<QVariant>().swap(m_values);
    m_width = width;
    m_count = 0;
}

QVariant* RowBuffer::append()
{
    m_values.resize(m_values.size() + size_t(m_width));
    return row(m_count++);
}

void RowBuffer::removeLast()
{
    if (m_count == 0)
        return;
    --m_count;
    m_values.resize(size_t(m_count) * size_t(m_width));
}

} // namespace tfx
