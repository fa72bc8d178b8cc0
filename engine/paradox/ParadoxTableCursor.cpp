/*
 * Gives the rows of a decoded table as cursor rows, either in file order or in an order computed
 * by orderedRows. columnOf maps each Paradox field type to a column type. orderedRows sorts row
 * indices rather than rows, comparing field by field, and the cursor reads each value from the
 * shared table through that index.
 */
#include "ParadoxTableCursor.h"

#include "ParadoxTextFold.h"

#include <algorithm>
#include <numeric>

namespace tfx::paradox {

Column columnOf(const FieldInfo& f, bool enableBcd)
{
    Column c;
    c.name = f.name;
    switch (f.type) {
    case PxType::Alpha:
        c.type = FieldType::String;
        // Only Alpha and Bytes carry a size, the field's byte width; other types leave the size as
        // it was defaulted.
        c.size = f.sizeByte;
        break;
    case PxType::Date:
        c.type = FieldType::Date;
        break;
    case PxType::Short:
        c.type = FieldType::SmallInt;
        break;
    case PxType::Long:
        c.type = FieldType::Integer;
        break;
    case PxType::AutoInc:
        c.type = FieldType::AutoInc;
        break;
    case PxType::Money:
        c.type = FieldType::Currency;
        break;
    case PxType::Number:
        c.type = FieldType::Float;
        break;
    case PxType::BCD:
        // With BCD disabled, BCD fields show as Float.
        c.type = enableBcd ? FieldType::BCD : FieldType::Float;
        break;
    case PxType::Logical:
        c.type = FieldType::Boolean;
        break;
    case PxType::Memo:
    case PxType::FmtMemo:
        c.type = FieldType::Memo;
        break;
    case PxType::Blob:
    case PxType::Ole:
        c.type = FieldType::Blob;
        break;
    case PxType::Graphic:
        c.type = FieldType::Graphic;
        break;
    case PxType::Time:
        c.type = FieldType::Time;
        break;
    case PxType::Timestamp:
        c.type = FieldType::DateTime;
        break;
    case PxType::Bytes:
        c.type = FieldType::Bytes;
        c.size = f.sizeByte;
        break;
    }
    return c;
}

std::vector<quint32> orderedRows(const TableData& t, const QList<int>& fields)
{
    std::vector<quint32> order(static_cast<size_t>(t.rowCount));
    // Indices start as 0 to rowCount-1, so the stable sort keeps file order among rows that are
    // equal in every field.
    std::iota(order.begin(), order.end(), 0u);
    auto compare = [&](int f, quint32 a, quint32 b) {
        const ColumnData& c = t.columns[size_t(f)];
        if (c.nulls[a] || c.nulls[b])
            return int(c.nulls[b]) - int(c.nulls[a]);
        switch (storageOf(t.header.fields[f].type)) {
        case Storage::Integer:
            // Gives -1, 0 or 1, the second test's bool becoming 0 or 1.
            return c.ints[a] < c.ints[b] ? -1 : c.ints[a] > c.ints[b];
        case Storage::Real:
            return c.reals[a] < c.reals[b] ? -1 : c.reals[a] > c.reals[b];
        case Storage::Text:
            // Text goes by the engine's collation and Bytes by plain byte order, while blobs tie
            // on every row.
            return compareText(t.text(f, a), t.text(f, b));
        case Storage::Bytes:
            return t.text(f, a).compare(t.text(f, b));
        case Storage::Blob:
            return 0;
        }
        return 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        for (int f : fields) {
            const int c = compare(f, a, b);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return order;
}

TableCursor::TableCursor(std::shared_ptr<const TableData> table, std::vector<quint32> order,
                         bool enableBcd)
    : m_table(std::move(table)), m_order(std::move(order))
{
    for (const FieldInfo& f : m_table->header.fields)
        m_columns << columnOf(f, enableBcd);
}

bool TableCursor::next(QVariantList& row)
{
    if (m_next >= m_table->rowCount)
        return false;
    // `order` is either empty, meaning file order, or has one entry per row: with {2,0,1}, table
    // row 2 is given first.
    const qsizetype r = m_order.empty() ? m_next : m_order[size_t(m_next)];
    ++m_next;
    const int n = int(m_columns.size());
    row.resize(n);
    for (int c = 0; c < n; ++c)
        row[c] = m_table->value(c, r);
    return true;
}

} // namespace tfx::paradox
