#pragma once

#include <QVariant>
#include <utility>
#include <vector>

namespace tfx {

// The fetched rows of a data set, value after value in one block: a catalogue's hundred
// thousand stock rows cost one growing allocation instead of one each.
class RowBuffer
{
public:
    RowBuffer() = default;
    RowBuffer(RowBuffer&& other) noexcept { *this = std::move(other); }
    RowBuffer& operator=(RowBuffer&& other) noexcept
    {
        m_values = std::exchange(other.m_values, {});
        m_width = std::exchange(other.m_width, 0);
        m_count = std::exchange(other.m_count, 0);
        return *this;
    }

    // Empties the buffer for rows of `width` values and gives its memory back.
    void reset(int width);

    int width() const { return m_width; }
    int count() const { return m_count; }

    // The values of row `row`; valid until the next append().
    QVariant* row(int row) { return m_values.data() + size_t(row) * size_t(m_width); }
    const QVariant* row(int row) const { return m_values.data() + size_t(row) * size_t(m_width); }

    // A new row of null values at the end.
    QVariant* append();
    void removeLast();

private:
    std::vector<QVariant> m_values;
    int m_width = 0;
    int m_count = 0;
};

} // namespace tfx
