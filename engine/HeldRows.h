#pragma once

#include <QVariant>
#include <optional>

namespace tfx {

// Rows an engine holds in memory whole and leaves unchanged while any cursor over them lives:
// a reader can read them and look them up in place instead of fetching a copy of each.
class HeldRows
{
public:
    virtual ~HeldRows() = default;

    virtual qsizetype heldRowCount() const = 0;
    // The value of `column` in `row`, as Cursor::next gives it.
    virtual const QVariant& heldValue(qsizetype row, int column) const = 0;
    // The first row whose `column` holds a value of the type of `key` equal to it (text
    // exactly, letter case included), or -1; nullopt when the rows know no quicker way to it
    // than a look at every row.
    virtual std::optional<qsizetype> firstRowWith(int column, const QVariant& key) const
    {
        Q_UNUSED(column);
        Q_UNUSED(key);
        return std::nullopt;
    }
};

} // namespace tfx
