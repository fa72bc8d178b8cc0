#pragma once

#include "ParadoxBlockChain.h"
#include "ParadoxTableData.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tfx::paradox {

// Decodes the records of each block of the chain into the columns, one field at a time: each
// column's arrays grow by the block's records and are filled in place. With a previous version
// of the table, a block whose records are byte for byte those of one of its blocks takes that
// block's rows instead; runs of such blocks are copied at once.
class BlockDecoder
{
public:
    BlockDecoder(TableData& table, const TableData* previous);

    void visit(const BlockVisit& b);
    // Copies the rows still waiting to be copied.
    void finish();

    // Whether every row copied from the previous version kept its number.
    bool sameNumbering() const
    {
        return m_rowsKeptTheirPlace && m_previous && m_table.rowCount == m_previous->rowCount;
    }
    // The rows decoded rather than copied: ranges, first to past the last.
    const std::vector<std::pair<quint32, quint32>>& decodedRows() const { return m_decoded; }
    // The fields whose value differs from the previous version's in some decoded row, for a
    // table that numbers its rows as the previous version does.
    std::vector<bool> changedColumns() const;

private:
    // The block of the previous version whose records had these bytes: usually the one at the
    // same place in the chain, else any.
    const DecodedBlock* reusable(const BlockPrint& print, quint32 count) const;
    void decodeField(int c, const uchar* records, int count, size_t first);
    void decodeText(int c, const uchar* p, int count, size_t first, quint8* nulls);
    void decodeOneByteText(int c, const uchar* p, int count, size_t first, quint8* nulls);
    // The id of a value in the column's dictionary. A dictionary still shared with the previous
    // version of the table is copied before a value it lacks is added, so that the previous
    // version never changes.
    quint32 intern(int c, ColumnData& col, std::string_view value,
                   const TextDictionary::Probe& probe);
    void copyLater(size_t first, size_t count);
    void copyRows(int c, size_t first, size_t count);
    static quint32* growIds(ColumnData& col, size_t first, int count);
    // Offsets are 32-bit, and folding may lengthen text: a column whose distinct text passes
    // 2 GiB cannot be held.
    void checkSize(const TextDictionary& values);

    // A text of the block being decoded (in the block or in m_scratch), or the same as the row
    // before.
    struct PendingText
    {
        std::string_view text;
        TextDictionary::Probe probe;
        bool repeat;
    };

    TableData& m_table;
    const TableHeader& m_header;
    const TableData* m_previous;
    std::unordered_map<BlockPrint, DecodedBlock, BlockPrintHash> m_reusable;
    std::vector<bool> m_sharedValues; // by column: the dictionary is the previous version's
    size_t m_runFirst = 0;            // rows of the previous version waiting to be copied
    size_t m_runCount = 0;
    bool m_rowsKeptTheirPlace = true;
    std::vector<std::pair<quint32, quint32>> m_decoded;
    std::string m_scratch;
    std::vector<PendingText> m_texts;
    // By column: for a text field one byte long, the id of each byte's value plus one (0: not
    // met yet).
    std::vector<std::array<quint32, 256>> m_byteIds;
};

} // namespace tfx::paradox
