#pragma once

#include "ParadoxBlockSource.h"
#include "ParadoxFile.h"
#include "ParadoxHeader.h"
#include "ParadoxTextDictionary.h"

#include <QStringList>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tfx::paradox {

class MemoFile;

// How the values of a field are kept in memory.
enum class Storage
{
    Integer, // Short, Long, AutoInc, Logical (0/1), Date (day number), Time (ms)
    Real,    // Number, Money, BCD, Timestamp (ms)
    Text,    // Alpha, as UTF-8 in a dictionary of distinct values
    Bytes,   // Bytes, raw, in a dictionary of distinct values
    Blob,    // memo and BLOB kinds: the raw record slot (leader + descriptor)
};
Storage storageOf(PxType type);
// `fields` (numbers of `header`'s fields) in two groups of about as many bytes a row each, for
// two threads that each work through whole columns.
std::array<std::vector<int>, 2> fieldsInHalves(const TableHeader& header,
                                               const std::vector<int>& fields);

// The values of one field for every record, column by column.
struct ColumnData
{
    std::vector<quint8> nulls; // 1 = NULL
    std::vector<qint32> ints;  // every integer kind fits 32 bits
    std::vector<double> reals;
    std::vector<quint32> ids;               // Text/Bytes: each row's value in `values`
    std::shared_ptr<TextDictionary> values; // Text/Bytes; shared by rearranged copies
    std::string blobSlots;                  // Blob: the record slots of the field, back to back

    bool isNull(size_t i) const { return nulls[i] != 0; }
    std::string_view text(size_t i) const { return values->at(ids[i]); }
    std::string_view slot(size_t i, size_t width) const
    {
        return std::string_view(blobSlots.data() + i * width, width);
    }
    // Appends rows [first, first + count) of `from`, a column of the same field (kept as
    // `storage`, its record slots `width` bytes). Text ids are copied as they are: `from` must
    // share this column's dictionary, or the caller maps them.
    void appendRows(const ColumnData& from, Storage storage, size_t width, size_t first,
                    size_t count);
};

// The distinct values of a text column folded for LIKE and ordering (see appendFolded), by id.
struct FoldedText
{
    std::string bytes;
    std::vector<quint32> offsets{0};

    std::string_view at(size_t id) const
    {
        return std::string_view(bytes.data() + offsets[id], offsets[id + 1] - offsets[id]);
    }
};

// The fields of a table that are decoded: one flag per field. Empty stands for every field.
using FieldSet = std::vector<bool>;
// Whether `held` has every field of `wanted`.
bool coversFields(const FieldSet& held, const FieldSet& wanted);
// The fields of both.
FieldSet unitedFields(const FieldSet& a, const FieldSet& b);

// The text fields statements order rows by (their values ranked by the collation) and match
// with LIKE (their values folded). A table read ahead does this work before it is handed over.
struct TextWork
{
    std::vector<bool> ranked;
    std::vector<bool> folded;

    void add(const TextWork& other);
};

// The records of one block as they were decoded: a fingerprint of their bytes and the rows they
// gave. A later read of the changed file copies the rows of every block whose records are
// unchanged instead of decoding them again.
struct DecodedBlock
{
    BlockPrint print;
    quint32 firstRow = 0;
    quint32 count = 0;
};

// A decoded table: header plus every record of the block chain, in chain order.
class TableData
{
public:
    TableHeader header;
    FileStamp stamp;
    QByteArray head; // the first bytes of the file, whose counters change with every write
    qsizetype rowCount = 0;
    std::vector<ColumnData> columns; // those of fields not decoded stay empty
    FieldSet decodedFields;          // empty: every field
    QStringList warnings; // disagreements the bounded walk resolved (record count, last block)
    std::vector<DecodedBlock> decodedBlocks; // in chain order

    // Takes over what `previous` worked out about the values of its text columns (their folded
    // forms and ranks), for a table decoded from it whose dictionaries are copies of its own:
    // the values both hold keep their ids.
    void inheritValueCaches(const TableData& previous);
    // Takes over the orders and arranged columns of `previous`, a version that numbers its rows
    // as this one does and differs from it only in the rows of `changedRows` (ranges, first to
    // past the last) and only in the fields marked in `changedColumns`: an order by an unchanged
    // field still holds, and a column arranged by it needs only its changed rows put in again.
    void inheritArrangements(const TableData& previous,
                             std::vector<std::pair<quint32, quint32>> changedRows,
                             std::vector<bool> changedColumns);

    // Readies the columns of the fields decoded for `rows` rows about to be decoded, text
    // columns with the dictionaries of `previous` (shared) or empty ones.
    void startColumns(size_t rows, const TableData* previous);

    bool decodes(int column) const
    {
        return decodedFields.empty() || decodedFields[size_t(column)];
    }
    bool isNull(int column, qsizetype row) const { return columns[column].isNull(row); }
    std::string_view text(int column, qsizetype row) const { return columns[column].text(row); }
    std::string_view blobSlot(int column, qsizetype row) const;

    // The contents of a memo or BLOB value: from the leader, or from the .MB file beside the
    // table. nullopt for NULL and when the .MB file is missing or the value damaged.
    std::optional<QByteArray> blobBytes(int column, qsizetype row) const;
    std::optional<QByteArray> blobFromSlot(int column, std::string_view slot) const;

    // The value as a cursor hands it out (see Cursor.h).
    QVariant value(int column, qsizetype row) const;

    // Rows in ascending order of `column`: NULL first, text by the engine's collation, equal
    // values in chain order. Built on first use and kept with the data.
    const std::vector<quint32>& ascendingOrder(int column) const;
    // The position of each distinct value of a text or bytes column in ascending order, by id.
    const std::vector<quint32>& valueRanks(int column) const;
    // The distinct values of a text column folded, by id. Built on first use and kept.
    const FoldedText& foldedValues(int column) const;
    // Builds the ranks and folded values `work` names, of the text fields decoded, and the
    // fields decoded arranged in the order of each ranked one.
    void prepare(const TextWork& work) const;

    // The values of `column` rearranged into the ascending order of `orderColumn` (the chain
    // order for -1), so that a scan in that order reads memory front to back. Built on first
    // use and kept.
    const ColumnData& columnInOrder(int orderColumn, int column) const;

private:
    // Every field decoded arranged in the order of `orderColumn`, the columns of a large table
    // split between two threads.
    void arrangeAll(int orderColumn) const;
    std::shared_ptr<const ColumnData> patchedColumn(const ColumnData& arranged, int column,
                                                    const std::vector<quint32>& rows) const;

    using Order = std::vector<quint32>;
    using Arrangement = std::pair<int, int>; // order column, column
    mutable std::recursive_mutex m_mutex;
    mutable std::map<int, std::shared_ptr<const Order>> m_orders;
    mutable std::map<Arrangement, std::shared_ptr<const ColumnData>> m_arranged;
    mutable std::map<int, std::shared_ptr<const Order>> m_inheritedOrders;
    mutable std::map<Arrangement, std::shared_ptr<const ColumnData>> m_inheritedArranged;
    std::vector<std::pair<quint32, quint32>> m_changedRows;
    std::vector<bool> m_changedColumns;
    using Ranks = std::vector<quint32>;
    mutable std::map<int, std::shared_ptr<const Ranks>> m_ranks;
    mutable std::map<int, std::shared_ptr<const FoldedText>> m_folded;
    // Those of the version of the table this one was decoded from, extended on first use.
    mutable std::map<int, std::shared_ptr<const Ranks>> m_inheritedRanks;
    mutable std::map<int, std::shared_ptr<const FoldedText>> m_inheritedFolded;
    mutable std::shared_ptr<MemoFile> m_memo;
    mutable bool m_memoOpened = false;
};

// The .MB file beside a table file (same name, any letter case), or an empty string.
QString memoPathFor(const QString& tablePath);

} // namespace tfx::paradox
