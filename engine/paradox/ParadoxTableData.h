#pragma once

#include "ParadoxFile.h"
#include "ParadoxHeader.h"

#include <QStringList>
#include <QVariant>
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
    Text,    // Alpha, as UTF-8
    Bytes,   // Bytes, raw
    Blob,    // memo and BLOB kinds: the raw record slot (leader + descriptor)
};
Storage storageOf(PxType type);

// The values of one field for every record, column by column.
struct ColumnData
{
    std::vector<quint8> nulls; // 1 = NULL
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::string bytes;               // Text/Bytes values back to back; Blob slots of fixed width
    std::vector<quint32> offsets{0}; // Text/Bytes: value i is [offsets[i], offsets[i + 1])

    bool isNull(size_t i) const { return nulls[i] != 0; }
    std::string_view text(size_t i) const
    {
        return std::string_view(bytes.data() + offsets[i], offsets[i + 1] - offsets[i]);
    }
    std::string_view slot(size_t i, size_t width) const
    {
        return std::string_view(bytes.data() + i * width, width);
    }
};

// The text of a column folded for LIKE (see appendFolded), value by value.
struct FoldedText
{
    std::string bytes;
    std::vector<quint32> offsets{0};

    std::string_view at(size_t i) const
    {
        return std::string_view(bytes.data() + offsets[i], offsets[i + 1] - offsets[i]);
    }
};

// A decoded table: header plus every record of the block chain, in chain order.
class TableData
{
public:
    TableHeader header;
    FileStamp stamp;
    QByteArray head; // the first bytes of the file, whose counters change with every write
    qsizetype rowCount = 0;
    std::vector<ColumnData> columns;
    QStringList warnings; // disagreements the bounded walk resolved (record count, last block)

    bool isNull(int column, qsizetype row) const { return columns[column].isNull(row); }
    std::string_view text(int column, qsizetype row) const { return columns[column].text(row); }
    std::string_view blobSlot(int column, qsizetype row) const;

    // The contents of a memo or BLOB value: from the leader, or from the .MB file beside the
    // table. nullopt for NULL and when the .MB file is missing or the value damaged.
    std::optional<QByteArray> blobBytes(int column, qsizetype row) const;
    std::optional<QByteArray> blobFromSlot(int column, std::string_view slot) const;

    // The value as a cursor hands it out (see Cursor.h).
    QVariant value(int column, qsizetype row) const;

    // Rows in ascending order of `column`: NULL first, text by the engine's collation. Built
    // on first use and kept with the data.
    const std::vector<quint32>& ascendingOrder(int column) const;

    // The values of `column` rearranged into the ascending order of `orderColumn` (the chain
    // order for -1), so that a scan in that order reads memory front to back. Built on first
    // use and kept.
    const ColumnData& columnInOrder(int orderColumn, int column) const;
    // The folded text of a text column in the same arrangement.
    const FoldedText& foldedInOrder(int orderColumn, int column) const;

private:
    mutable std::recursive_mutex m_mutex;
    mutable std::map<int, std::vector<quint32>> m_orders;
    mutable std::map<std::pair<int, int>, std::unique_ptr<ColumnData>> m_arranged;
    mutable std::map<std::pair<int, int>, std::unique_ptr<FoldedText>> m_folded;
    mutable std::shared_ptr<MemoFile> m_memo;
    mutable bool m_memoOpened = false;
};

// The .MB file beside a table file (same name, any letter case), or an empty string.
QString memoPathFor(const QString& tablePath);

} // namespace tfx::paradox
