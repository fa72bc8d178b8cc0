#pragma once

#include "Cursor.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace tfx::paradox {

// The rows of a finished statement, kept so that the same query over unchanged tables can be
// answered again without running it.
struct ResultSet : HeldRows
{
    QList<Column> columns;
    qsizetype rowCount = 0;
    // The values row by row, in chunks of rows: a result worked out from another one shares
    // the chunks whose rows it did not change. A result whose chunks make their cells when
    // first read takes smaller ones, so that the few rows a screen reads make few cells.
    static constexpr int defaultChunkShift = 11; // 2,048 rows
    int chunkShift = defaultChunkShift;
    qsizetype rowsPerChunk() const { return qsizetype(1) << chunkShift; }
    class Chunk
    {
    public:
        using Fill = std::function<void(std::vector<QVariant>& cells)>;
        Chunk() = default;
        // A chunk whose cells `fill` makes when they are first read: a screen reads a few rows
        // of a result of thousands, and a cell of text costs an allocation.
        explicit Chunk(Fill fill) : m_fill(std::move(fill)) {}
        const std::vector<QVariant>& cells() const
        {
            if (m_fill)
                std::exchange(m_fill, nullptr)(m_cells);
            return m_cells;
        }
        std::vector<QVariant>& cells()
        {
            std::as_const(*this).cells();
            return m_cells;
        }

    private:
        // Filled by the thread that reads the result, as a result is read by one at a time.
        mutable std::vector<QVariant> m_cells;
        mutable Fill m_fill;
    };
    std::vector<std::shared_ptr<Chunk>> chunks;
    // A column whose values are distinct texts in the order of the engine's text collation
    // (NULL first), found by halving; -1 when there is none.
    int sortedTextColumn = -1;
    // The text of that column in a row in UTF-8, nullopt for NULL, when the result holds its
    // texts apart from the cells: halving over them fills no chunk.
    std::function<std::optional<std::string_view>(qsizetype row)> sortedText;

    qsizetype heldRowCount() const override { return rowCount; }
    const QVariant& heldValue(qsizetype row, int column) const override
    {
        return cell(row, column);
    }
    const QVariant& cell(qsizetype row, int column) const
    {
        return std::as_const(*chunks[size_t(row >> chunkShift)])
            .cells()[size_t((row & (rowsPerChunk() - 1)) * columns.size() + column)];
    }
    QVariant& cell(qsizetype row, int column)
    {
        return chunks[size_t(row >> chunkShift)]
            ->cells()[size_t((row & (rowsPerChunk() - 1)) * columns.size() + column)];
    }
    // A row of NULLs at the end, in a chunk of this result's own.
    void appendEmptyRow();
    std::optional<qsizetype> firstRowWith(int column, const QVariant& key) const override;

    // Steps `statement` to its end. Columns taken straight from a table carry the table's
    // types (read back from their declared type); expression columns take theirs from the
    // values (Integer, Float, String, Bytes). Returns the SQLite result code that ended it.
    static int collect(sqlite3_stmt* statement, bool enableBcd, ResultSet& out);

    // The columns of a prepared statement, Unknown for expression columns.
    static QList<Column> columnsOf(sqlite3_stmt* statement, bool enableBcd);
    // Appends the statement's current row, each value as its column's type says.
    void appendRow(sqlite3_stmt* statement);
    // Copies row `r` into `row`.
    void copyRow(qsizetype r, QVariantList& row) const;
};

// A cursor over a kept result.
class ResultCursor : public Cursor
{
public:
    explicit ResultCursor(std::shared_ptr<const ResultSet> rows) : m_rows(std::move(rows)) {}

    const QList<Column>& columns() const override { return m_rows->columns; }
    bool next(QVariantList& row) override;
    quintptr keptRows() const override { return quintptr(m_rows.get()); }
    const HeldRows* heldRows() const override { return m_rows.get(); }

private:
    std::shared_ptr<const ResultSet> m_rows;
    qsizetype m_next = 0;
};

} // namespace tfx::paradox
