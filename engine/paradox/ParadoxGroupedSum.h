#pragma once

#include "ParadoxGroupedSumStatement.h"
#include "ParadoxResultSet.h"
#include "ParadoxTableData.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tfx::paradox {

// The result of a grouped sum over one table (see GroupedSumStatement), worked out as SQLite
// works it out, figure for figure, and kept with the version of the table it came from. When
// another program changes the table, only the groups whose rows lie in the changed blocks are
// summed again: a sale costs the blocks it touched, not the whole table.
//
// Sums whose values are multiples of 1/1024, small enough to add exactly in any order, are
// brought up to date by adding what came and taking away what went; any other group is summed
// again over its rows in the table's order, as SQLite adds them.
class GroupedSum
{
public:
    // `sequentialRealSums`: SQLite adds real values one after another in the rows' order (it
    // has compensated sums from 3.43 on, which the engine does not imitate).
    GroupedSum(GroupedSumStatement statement, bool sequentialRealSums);

    // The result for `table`, its columns named and typed as `columns` (from the prepared
    // statement; the sum's type is settled from the values). nullptr when the fields are not of
    // kinds whose sums are worked out here: the statement then runs through SQLite.
    std::shared_ptr<const ResultSet> resultFor(std::shared_ptr<const TableData> table,
                                               const QList<Column>& columns);

    const GroupedSumStatement& statement() const { return m_statement; }

    // How the last result was reached, for benchmarks and tests.
    enum class Work
    {
        None,    // the table was the one the kept result came from
        Changes, // from the changed blocks
        Whole,   // the whole table summed
    };
    Work lastWork() const { return m_lastWork; }

private:
    struct Fields
    {
        int key = -1;
        int value = -1;
        int condition = -1;
        bool integerValues = false;
    };
    struct Sum
    {
        qint64 rows = 0;      // rows of the group that meet the condition
        qint64 values = 0;    // those of them whose value is not NULL
        qint64 whole = 0;     // the sum while exact (real values: scaled by 1024)
        qint64 magnitude = 0; // the sum of the scaled magnitudes, while exact (real values)
        double real = 0;      // the values added in the table's order, once not exact
        bool exact = true;    // every value a multiple of 1/1024, the magnitudes small
    };
    // A group of the result; its key lies in m_keyBytes. A large table has hundreds of
    // thousands of groups, made at once when it is summed whole: a few bytes each count.
    struct Group
    {
        Sum sum;
        quint32 keyBegin = 0;
        quint16 keySize = 0; // a key is at most 255 characters, 765 bytes of UTF-8
        bool null = false;
    };
    // A sum as its cell shows it: NULL, an integer or a real.
    struct SumCell
    {
        enum Kind : quint8
        {
            Null,
            Integer,
            Real
        };
        Kind kind = Null;
        qint64 whole = 0;
        double real = 0;
        QVariant value() const;
    };
    // The keys of a result's groups, one after another: a few bytes a group.
    struct HeldKeys
    {
        std::string bytes;
        std::vector<quint32> ends; // where each group's key ends
        bool nullFirst = false;    // the first group's key is NULL

        std::optional<std::string_view> at(qsizetype row) const
        {
            if (row == 0 && nullFirst)
                return std::nullopt;
            const quint32 begin = row == 0 ? 0 : ends[size_t(row - 1)];
            return std::string_view(bytes).substr(begin, ends[size_t(row)] - begin);
        }
    };
    struct Change;
    struct PassSum;

    struct Condition;
    struct Adder;
    std::optional<Fields> fieldsOf(const TableData& table) const;
    Condition conditionIn(const TableData& table) const;
    Adder adderFor(const TableData& table) const;
    bool apply(const Change& change, Sum& sum) const;
    void sumRows(const TableData& table, qsizetype from, qsizetype to,
                 std::vector<PassSum>& sums) const;
    void sumWhole(const TableData& table);
    bool sumChanges(const TableData& table);
    void sumAgain(const TableData& table, std::vector<Group>& groups,
                  const std::vector<size_t>& which);
    std::shared_ptr<const ResultSet> resultOf(const QList<Column>& columns,
                                              const ResultSet* previous) const;
    SumCell cellOf(const Sum& sum) const;
    // A group of `key` with no rows yet, its key added to m_keyBytes.
    Group newGroup(bool null, std::string_view key);
    std::string_view keyOf(const Group& group) const
    {
        return std::string_view(m_keyBytes).substr(group.keyBegin, group.keySize);
    }

    GroupedSumStatement m_statement;
    bool m_sequentialRealSums;
    std::shared_ptr<const TableData> m_table; // the version the groups were summed from
    Fields m_fields;
    std::vector<Group> m_groups;   // in the key's order: NULL first, then by the text collation
    std::string m_keyBytes;        // their keys one after another (and those of groups gone)
    std::vector<size_t> m_changed; // the groups whose sums may differ from the result before
    bool m_changedOnly = false;    // and no group came or went
    std::shared_ptr<const ResultSet> m_result;
    Work m_lastWork = Work::None;
};

} // namespace tfx::paradox
