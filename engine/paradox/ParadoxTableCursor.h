#pragma once

#include "Cursor.h"
#include "ParadoxTableData.h"

#include <memory>
#include <vector>

namespace tfx::paradox {

// The engine column of a field. With `enableBcd` false, BCD fields are reported as Float.
Column columnOf(const FieldInfo& field, bool enableBcd);

// Rows in ascending order of `fields` (in turn): NULL first, text by the engine's collation,
// ties kept in chain order.
std::vector<quint32> orderedRows(const TableData& table, const QList<int>& fields);

// A whole table, in the order given (chain order when `order` is empty).
class TableCursor : public Cursor
{
public:
    TableCursor(std::shared_ptr<const TableData> table, std::vector<quint32> order, bool enableBcd);

    const QList<Column>& columns() const override { return m_columns; }
    bool next(QVariantList& row) override;

private:
    std::shared_ptr<const TableData> m_table;
    std::vector<quint32> m_order;
    QList<Column> m_columns;
    qsizetype m_next = 0;
};

} // namespace tfx::paradox
