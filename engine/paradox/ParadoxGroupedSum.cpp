#include "ParadoxGroupedSum.h"

#include "ParadoxHugePages.h"
#include "ParadoxSideBySide.h"
#include "ParadoxTextFold.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace tfx::paradox {

namespace {

// Values that are whole multiples of 1/1024 (whole units, half metres of fabric), scaled by
// 1024, are whole numbers; while the sum of their magnitudes stays within 2^53, every partial
// sum is exact in a double, so adding them in any order gives the same figure.
constexpr double exactScale = 1024;
constexpr qint64 exactLimit = qint64(1) << 53;

// Tables from this size on are summed on two threads.
constexpr qsizetype rowsSummedOnTwoThreads = qsizetype(1) << 15;

// Adds a real value to an exact sum: `whole` and `magnitude` scaled by 1024. False, and nothing
// added, when the value or the sum would no longer be exact.
bool addExactly(double value, qint64& whole, qint64& magnitude)
{
    const double scaled = value * exactScale; // exact: a power of two
    const double size = std::fabs(scaled);
    if (scaled != std::trunc(scaled) || !(size <= double(exactLimit)) ||
        magnitude + qint64(size) > exactLimit)
        return false;
    whole += qint64(scaled);
    magnitude += qint64(size);
    return true;
}

bool integerKind(PxType type)
{
    return type == PxType::Short || type == PxType::Long || type == PxType::AutoInc;
}

bool realKind(PxType type)
{
    return type == PxType::Number || type == PxType::Money || type == PxType::BCD;
}

int fieldNamed(const TableHeader& header, const QString& name)
{
    for (int i = 0; i < header.fields.size(); ++i) {
        if (header.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The key of a group as it is compared: NULL before every text.
int compareKeys(bool nullA, std::string_view a, bool nullB, std::string_view b)
{
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    return compareText(a, b);
}

} // namespace

GroupedSum::GroupedSum(GroupedSumStatement statement, bool sequentialRealSums)
    : m_statement(std::move(statement)), m_sequentialRealSums(sequentialRealSums)
{}

std::optional<GroupedSum::Fields> GroupedSum::fieldsOf(const TableData& table) const
{
    const TableHeader& h = table.header;
    Fields f;
    f.key = fieldNamed(h, m_statement.keyField);
    f.value = fieldNamed(h, m_statement.valueField);
    if (f.key < 0 || f.value < 0 || h.fields[f.key].type != PxType::Alpha)
        return std::nullopt;
    const PxType value = h.fields[f.value].type;
    if (!integerKind(value) && !realKind(value))
        return std::nullopt;
    f.integerValues = integerKind(value);
    if (!m_statement.conditionField.isEmpty()) {
        f.condition = fieldNamed(h, m_statement.conditionField);
        if (f.condition < 0)
            return std::nullopt;
        const PxType type = h.fields[f.condition].type;
        if (type != PxType::Alpha && type != PxType::Logical)
            return std::nullopt;
    }
    if (!table.decodes(f.key) || !table.decodes(f.value) ||
        (f.condition >= 0 && !table.decodes(f.condition)))
        return std::nullopt;
    return f;
}

// Whether a row meets the WHERE of the statement, as the engine's '=' decides it.
struct GroupedSum::Condition
{
    const ColumnData* column = nullptr; // nullptr: no WHERE
    bool logical = false;
    std::optional<quint32> wanted; // the value's id, or the truth of a logical field

    bool operator()(size_t row) const
    {
        if (!column)
            return true;
        if (!wanted || column->isNull(row))
            return false;
        return logical ? quint32(column->ints[row]) == *wanted : column->ids[row] == *wanted;
    }
};

GroupedSum::Condition GroupedSum::conditionIn(const TableData& table) const
{
    Condition c;
    if (m_fields.condition < 0)
        return c;
    c.column = &table.columns[size_t(m_fields.condition)];
    c.logical = table.header.fields[m_fields.condition].type == PxType::Logical;
    if (c.logical) {
        // Only the texts T and F match a logical field, as true and false.
        if (m_statement.conditionValue == QLatin1String("T"))
            c.wanted = 1;
        else if (m_statement.conditionValue == QLatin1String("F"))
            c.wanted = 0;
    } else {
        c.wanted = c.column->values->find(m_statement.conditionValue.toUtf8().toStdString());
    }
    return c;
}

// Adds the value of a row that meets the condition, as SQLite's SUM adds it.
struct GroupedSum::Adder
{
    const ColumnData& values;
    bool integers;

    void operator()(size_t row, Sum& sum) const
    {
        ++sum.rows;
        if (values.isNull(row))
            return;
        ++sum.values;
        if (integers) {
            sum.whole += values.ints[row];
            return;
        }
        const double v = values.reals[row];
        sum.real += v;
        if (sum.exact && !addExactly(v, sum.whole, sum.magnitude))
            sum.exact = false;
    }
};

GroupedSum::Adder GroupedSum::adderFor(const TableData& table) const
{
    return Adder{table.columns[size_t(m_fields.value)], m_fields.integerValues};
}

GroupedSum::Group GroupedSum::newGroup(bool null, std::string_view key)
{
    if (m_keyBytes.size() + key.size() > std::numeric_limits<quint32>::max() ||
        key.size() > std::numeric_limits<quint16>::max())
        throw std::length_error("keys of a grouped sum");
    Group group;
    group.keyBegin = quint32(m_keyBytes.size());
    group.keySize = quint16(key.size());
    group.null = null;
    m_keyBytes.append(key);
    return group;
}

GroupedSum::SumCell GroupedSum::cellOf(const Sum& sum) const
{
    if (sum.values == 0)
        return {};
    if (m_fields.integerValues)
        return SumCell{SumCell::Integer, sum.whole, 0};
    return SumCell{SumCell::Real, 0, sum.exact ? double(sum.whole) / exactScale : sum.real};
}

QVariant GroupedSum::SumCell::value() const
{
    switch (kind) {
    case Integer:
        return QVariant::fromValue(whole);
    case Real:
        return real;
    default:
        return {};
    }
}

std::shared_ptr<const ResultSet> GroupedSum::resultFor(std::shared_ptr<const TableData> table,
                                                       const QList<Column>& columns)
{
    if (table == m_table && m_result) {
        m_lastWork = Work::None;
        return m_result;
    }
    const auto fields = fieldsOf(*table);
    if (!fields || columns.size() != 2)
        return nullptr;
    const bool sameFields =
        m_table && m_fields.key == fields->key && m_fields.value == fields->value &&
        m_fields.condition == fields->condition && sameRecordLayout(m_table->header, table->header);
    const std::shared_ptr<const ResultSet> previous = std::exchange(m_result, nullptr);
    try {
        m_fields = *fields;
        if (sameFields && previous && sumChanges(*table)) {
            m_lastWork = Work::Changes;
        } else {
            sumWhole(*table);
            m_lastWork = Work::Whole;
        }
        m_table = std::move(table);
        if (!m_sequentialRealSums && std::any_of(m_groups.cbegin(), m_groups.cend(),
                                                 [](const Group& g) { return !g.sum.exact; }))
            return nullptr;
        m_result = resultOf(columns, previous.get());
    } catch (...) {
        m_table.reset();
        m_groups.clear();
        m_keyBytes.clear();
        throw;
    }
    return m_result;
}

// A group's sum in the pass over the whole table: the figures of Sum that exact values need, in
// a third of its room, so that the sums of many groups stay in the cache. Exact sums come out the
// same in any order, so the rows may be added up in two parts side by side; a group with a value
// that is not exact is added up again in the rows' order afterwards.
//
// Rather than the sum of the magnitudes, the pass bounds each value's magnitude (scaled) by
// 2^31 and the values of an exact group by 2^22: the magnitudes then stay within 2^53.
struct GroupedSum::PassSum
{
    static constexpr quint32 inexact = quint32(1) << 31; // a flag of `counted`
    static constexpr quint32 mostValues = quint32(1) << 22;
    static constexpr double largestValue = double(qint64(1) << 31);

    qint64 whole = 0;
    quint32 rows = 0;
    quint32 counted = 0; // the values not NULL, and the flag

    quint32 values() const { return counted & ~inexact; }
    bool exact() const { return (counted & inexact) == 0 && values() <= mostValues; }
    // What Sum keeps of the magnitudes: their bound.
    qint64 magnitude() const { return qint64(values()) << 31; }
    void addReal(double value)
    {
        const double scaled = value * exactScale; // exact: a power of two
        if (scaled != std::trunc(scaled) || !(std::fabs(scaled) < largestValue))
            counted |= inexact;
        else
            whole += qint64(scaled);
    }
    void add(const PassSum& other)
    {
        rows += other.rows;
        whole += other.whole;
        counted = (values() + other.values()) | ((counted | other.counted) & inexact);
    }
};

void GroupedSum::sumRows(const TableData& table, qsizetype from, qsizetype to,
                         std::vector<PassSum>& sums) const
{
    const ColumnData& keys = table.columns[size_t(m_fields.key)];
    const ColumnData& values = table.columns[size_t(m_fields.value)];
    const quint32 distinct = keys.values->size();
    const Condition meets = conditionIn(table);
    // Keys lie scattered over the rows: the sum of a row a little ahead is fetched into the
    // cache while this one is added.
    const auto sumOf = [&](qsizetype r) {
        return keys.isNull(size_t(r)) ? distinct : keys.ids[size_t(r)];
    };
    constexpr qsizetype ahead = 16;
    for (qsizetype r = from; r < to; ++r) {
        if (r + ahead < to)
            __builtin_prefetch(&sums[sumOf(r + ahead)], 1);
        if (!meets(size_t(r)))
            continue;
        PassSum& sum = sums[sumOf(r)];
        ++sum.rows;
        if (values.isNull(size_t(r)))
            continue;
        ++sum.counted;
        if (m_fields.integerValues)
            sum.whole += values.ints[size_t(r)];
        else
            sum.addReal(values.reals[size_t(r)]);
    }
}

void GroupedSum::sumWhole(const TableData& table)
{
    const ColumnData& keys = table.columns[size_t(m_fields.key)];
    const quint32 distinct = keys.values->size();
    const qsizetype rows = table.rowCount;
    // One sum per distinct key, the last for NULL. A large table is added up by two threads,
    // into sums of their own, taking runs of rows in turn: this one from the start, the other
    // once it has ranked the keys, so that both finish together however long the ranking takes.
    std::vector<PassSum> sums(size_t(distinct) + 1);
    if (rows < rowsSummedOnTwoThreads) {
        sumRows(table, 0, rows, sums);
    } else {
        constexpr qsizetype runRows = qsizetype(1) << 14;
        std::atomic<qsizetype> nextRun{0};
        const auto sumRuns = [&](std::vector<PassSum>& into) {
            for (qsizetype from = nextRun.fetch_add(runRows); from < rows;
                 from = nextRun.fetch_add(runRows)) {
                if (into.empty())
                    into.resize(sums.size());
                sumRows(table, from, qMin(rows, from + runRows), into);
            }
        };
        std::vector<PassSum> later;
        runSideBySide(
            [&] {
                table.valueRanks(m_fields.key);
                sumRuns(later);
            },
            [&] { sumRuns(sums); });
        for (size_t id = 0; id < later.size(); ++id)
            sums[id].add(later[id]);
    }

    std::vector<quint32> byRank(distinct);
    const std::vector<quint32>& rank = table.valueRanks(m_fields.key);
    for (quint32 id = 0; id < distinct; ++id)
        byRank[rank[id]] = id;
    m_groups.clear();
    reserveLarge(m_groups, size_t(std::count_if(sums.cbegin(), sums.cend(),
                                                [](const PassSum& sum) { return sum.rows > 0; })));
    const TextDictionary& values = *keys.values;
    m_keyBytes.clear();
    m_keyBytes.reserve(values.byteSize());
    std::vector<size_t> again;
    const auto addGroup = [&](quint32 id, bool null, std::string_view key) {
        const PassSum& pass = sums[id];
        if (pass.rows == 0)
            return;
        Sum sum;
        sum.rows = pass.rows;
        sum.values = pass.values();
        if (pass.exact()) {
            sum.whole = pass.whole;
            sum.magnitude = m_fields.integerValues ? 0 : pass.magnitude();
            sum.real = m_fields.integerValues ? 0 : double(pass.whole) / exactScale;
        } else {
            again.push_back(m_groups.size());
        }
        Group group = newGroup(null, key);
        group.sum = sum;
        m_groups.push_back(group);
    };
    addGroup(distinct, true, {});
    // The groups in the key's order: their sums and keys lie anywhere in memory, and are
    // fetched a little ahead.
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < byRank.size(); ++i) {
        if (i + 2 * ahead < byRank.size())
            values.prefetchPlace(byRank[i + 2 * ahead]);
        if (i + ahead < byRank.size()) {
            __builtin_prefetch(&sums[byRank[i + ahead]]);
            values.prefetchValue(byRank[i + ahead]);
        }
        addGroup(byRank[i], false, values.at(byRank[i]));
    }
    if (!again.empty())
        sumAgain(table, m_groups, again);
    m_changed.clear();
    m_changedOnly = false;
}

// What the rows of the changed blocks bring to and take from one group.
struct GroupedSum::Change
{
    bool null = false;
    std::string key;
    Sum added;
    Sum removed;
};

bool GroupedSum::sumChanges(const TableData& now)
{
    const TableData& before = *m_table;
    // The blocks of the earlier version by fingerprint, each to be claimed once, in chain order
    // among blocks of equal records.
    const size_t count = before.decodedBlocks.size();
    std::unordered_map<BlockPrint, qint32, BlockPrintHash> firstKept;
    firstKept.reserve(count);
    std::vector<qint32> nextKept(count, -1);
    for (size_t i = count; i-- > 0;) {
        auto [it, added] = firstKept.try_emplace(before.decodedBlocks[i].print, qint32(i));
        if (!added) {
            nextKept[i] = it->second;
            it->second = qint32(i);
        }
    }
    std::vector<bool> claimed(count, false);
    std::vector<const DecodedBlock*> added;
    qsizetype changedRows = 0;
    bool orderKept = true; // the unchanged blocks stand in the same order
    qint64 lastClaimed = -1;
    for (const DecodedBlock& b : now.decodedBlocks) {
        auto it = firstKept.find(b.print);
        if (it != firstKept.end() && it->second >= 0) {
            const qint32 i = it->second;
            it->second = nextKept[size_t(i)];
            claimed[size_t(i)] = true;
            orderKept = orderKept && i > lastClaimed;
            lastClaimed = i;
        } else {
            added.push_back(&b);
            changedRows += b.count;
        }
    }
    for (size_t i = 0; i < claimed.size(); ++i) {
        if (!claimed[i])
            changedRows += before.decodedBlocks[i].count;
    }
    // A change of most of the table is summed whole: it costs no more.
    if (changedRows > std::max<qsizetype>(4096, now.rowCount / 4))
        return false;

    // What changed, by key.
    std::unordered_map<std::string, Change> changes;
    Change nullChange;
    nullChange.null = true;
    const auto collect = [&](const TableData& table, const DecodedBlock& block, bool adding) {
        const ColumnData& keys = table.columns[size_t(m_fields.key)];
        const Condition meets = conditionIn(table);
        const Adder add = adderFor(table);
        for (qsizetype r = block.firstRow; r < qsizetype(block.firstRow + block.count); ++r) {
            if (!meets(size_t(r)))
                continue;
            Change* change = &nullChange;
            if (!keys.isNull(size_t(r))) {
                const std::string_view key = keys.text(size_t(r));
                change = &changes[std::string(key)];
                if (change->key.empty())
                    change->key = key;
            }
            add(size_t(r), adding ? change->added : change->removed);
        }
    };
    for (size_t i = 0; i < claimed.size(); ++i) {
        if (!claimed[i])
            collect(before, before.decodedBlocks[i], false);
    }
    for (const DecodedBlock* b : added)
        collect(now, *b, true);

    std::vector<Change> sorted;
    sorted.reserve(changes.size() + 1);
    if (nullChange.added.rows || nullChange.removed.rows)
        sorted.push_back(std::move(nullChange));
    for (auto& [key, change] : changes)
        sorted.push_back(std::move(change));
    std::sort(sorted.begin(), sorted.end(), [](const Change& a, const Change& b) {
        return compareKeys(a.null, a.key, b.null, b.key) < 0;
    });

    // Where each change falls among the groups.
    const auto precedes = [this](const Group& g, const Change& c) {
        return compareKeys(g.null, keyOf(g), c.null, c.key) < 0;
    };
    std::vector<size_t> at(sorted.size());
    bool groupsStay = true; // no group comes or goes
    for (size_t i = 0, from = 0; i < sorted.size(); ++i) {
        const Change& c = sorted[i];
        at[i] = size_t(
            std::lower_bound(m_groups.begin() + qsizetype(from), m_groups.end(), c, precedes) -
            m_groups.begin());
        from = at[i];
        const bool found = at[i] < m_groups.size() && !precedes(m_groups[at[i]], c) &&
                           m_groups[at[i]].null == c.null && keyOf(m_groups[at[i]]) == c.key;
        groupsStay =
            groupsStay && found && m_groups[at[i]].sum.rows + c.added.rows - c.removed.rows > 0;
    }
    std::vector<size_t> again;   // groups to sum again over their rows
    std::vector<size_t> changed; // groups whose sums may have changed
    std::vector<Group> groups;
    if (groupsStay) {
        // The common case, a sale of a product that had movements: sums change in place.
        for (size_t i = 0; i < sorted.size(); ++i) {
            Sum& s = m_groups[at[i]].sum;
            const Change& c = sorted[i];
            // Most rows of a changed block are the same rows again: an exact sum they leave
            // as it was is not touched.
            if (s.exact && c.added.exact && c.removed.exact && c.added.rows == c.removed.rows &&
                c.added.values == c.removed.values && c.added.whole == c.removed.whole &&
                c.added.magnitude == c.removed.magnitude)
                continue;
            if (!apply(c, s))
                return false;
            if (!s.exact)
                again.push_back(at[i]);
            changed.push_back(at[i]);
        }
        groups = std::move(m_groups);
    } else {
        // The groups merged with the changes, in the key's order.
        groups.reserve(m_groups.size() + sorted.size());
        size_t g = 0;
        const auto keep = [&](size_t until) {
            for (; g < until; ++g)
                groups.push_back(std::move(m_groups[g]));
        };
        for (size_t i = 0; i < sorted.size(); ++i) {
            keep(at[i]);
            const Change& change = sorted[i];
            const bool known = g < m_groups.size() && m_groups[g].null == change.null &&
                               keyOf(m_groups[g]) == change.key;
            Group group = known ? m_groups[g++] : newGroup(change.null, change.key);
            if (!apply(change, group.sum))
                return false;
            if (group.sum.rows == 0)
                continue;
            if (!group.sum.exact)
                again.push_back(groups.size());
            changed.push_back(groups.size());
            groups.push_back(std::move(group));
        }
        keep(m_groups.size());
    }
    // A group whose values are not exact is added up in the rows' order: when blocks changed
    // places, every such group.
    if (!orderKept) {
        again.clear();
        for (size_t i = 0; i < groups.size(); ++i) {
            if (!groups[i].sum.exact) {
                again.push_back(i);
                changed.push_back(i);
            }
        }
    }
    if (!again.empty()) {
        sumAgain(now, groups, again);
        for (const size_t i : again) {
            if (groups[i].sum.rows == 0)
                return false;
        }
    }
    m_groups = std::move(groups);
    m_changed = std::move(changed);
    m_changedOnly = groupsStay;
    return true;
}

// Brings a group's sum up to date with what its changed rows brought and took away; false when
// the sum did not hold what was taken away.
bool GroupedSum::apply(const Change& change, Sum& s) const
{
    s.rows += change.added.rows - change.removed.rows;
    s.values += change.added.values - change.removed.values;
    if (s.rows < 0 || s.values < 0 || s.values > s.rows)
        return false;
    const bool exact = s.exact && change.added.exact && change.removed.exact;
    s.whole += change.added.whole - change.removed.whole;
    s.magnitude += change.added.magnitude - change.removed.magnitude;
    // Summed again over its rows by the caller.
    if (!exact || s.magnitude < 0 || s.magnitude > exactLimit)
        s.exact = false;
    return true;
}

void GroupedSum::sumAgain(const TableData& table, std::vector<Group>& groups,
                          const std::vector<size_t>& which)
{
    const ColumnData& keys = table.columns[size_t(m_fields.key)];
    const quint32 distinct = keys.values->size();
    // Each group to sum again by the id of its key in this version, NULL last.
    std::vector<qint32> groupOf(size_t(distinct) + 1, -1);
    for (const size_t i : which) {
        Group& group = groups[i];
        group.sum = Sum();
        if (group.null) {
            groupOf[distinct] = qint32(i);
        } else if (const auto id = keys.values->find(keyOf(group))) {
            groupOf[*id] = qint32(i);
        }
    }
    const Condition meets = conditionIn(table);
    const Adder add = adderFor(table);
    for (qsizetype r = 0; r < table.rowCount; ++r) {
        const qint32 i = groupOf[keys.isNull(size_t(r)) ? distinct : keys.ids[size_t(r)]];
        if (i >= 0 && meets(size_t(r)))
            add(size_t(r), groups[size_t(i)].sum);
    }
}

std::shared_ptr<const ResultSet> GroupedSum::resultOf(const QList<Column>& columns,
                                                      const ResultSet* previous) const
{
    auto result = std::make_shared<ResultSet>();
    result->columns = columns;
    const int keyColumn = m_statement.keyFirst ? 0 : 1;
    const int sumColumn = 1 - keyColumn;
    bool anyValue = false;
    size_t keyBytes = 0;
    for (const Group& group : m_groups) {
        anyValue = anyValue || group.sum.values > 0;
        keyBytes += group.keySize;
    }
    // As SQLite's results type an expression column: integers when every value is one.
    const FieldType sumType =
        m_fields.integerValues && anyValue ? FieldType::Integer : FieldType::Float;
    result->columns[sumColumn].type = sumType;
    result->sortedTextColumn = keyColumn;

    const bool sameRows = previous && previous->rowCount == qsizetype(m_groups.size()) &&
                          previous->columns == result->columns &&
                          previous->sortedTextColumn == keyColumn;
    if (sameRows && m_changedOnly) {
        // The groups stand where they stood: the chunks of the rows whose sums changed are
        // copied, the others shared.
        result->rowCount = previous->rowCount;
        result->chunkShift = previous->chunkShift;
        result->chunks = previous->chunks;
        std::vector<bool> copied(result->chunks.size(), false);
        for (const size_t i : m_changed) {
            const size_t chunk = i >> result->chunkShift;
            if (!copied[chunk]) {
                result->chunks[chunk] = std::make_shared<ResultSet::Chunk>(*result->chunks[chunk]);
                copied[chunk] = true;
            }
            result->cell(qsizetype(i), sumColumn) = cellOf(m_groups[i].sum).value();
        }
        result->sortedText = previous->sortedText;
        return result;
    }
    // The groups as they stand now: their keys one after another, looked up by halving, and
    // each chunk's sums, from which with the keys its cells are made when first read.
    auto keys = std::make_shared<HeldKeys>();
    keys->bytes.reserve(keyBytes);
    keys->ends.reserve(m_groups.size());
    keys->nullFirst = !m_groups.empty() && m_groups.front().null;
    result->rowCount = qsizetype(m_groups.size());
    // The stock lookup reads the row of each product a screen shows, anywhere in the result:
    // chunks of 256 rows make a few thousand cells for a screen, not tens of thousands.
    result->chunkShift = 8;
    const size_t width = size_t(columns.size());
    const qsizetype chunkRows = result->rowsPerChunk();
    for (qsizetype first = 0; first < result->rowCount; first += chunkRows) {
        const qsizetype count = qMin(chunkRows, result->rowCount - first);
        std::vector<SumCell> sums;
        sums.reserve(size_t(count));
        for (qsizetype r = first; r < first + count; ++r) {
            const Group& group = m_groups[size_t(r)];
            keys->bytes += keyOf(group);
            keys->ends.push_back(quint32(keys->bytes.size()));
            sums.push_back(cellOf(group.sum));
        }
        result->chunks.push_back(std::make_shared<ResultSet::Chunk>(
            [keys, sums = std::move(sums), first, width, keyColumn,
             sumColumn](std::vector<QVariant>& cells) {
                cells.resize(sums.size() * width);
                for (size_t r = 0; r < sums.size(); ++r) {
                    QVariant* cell = &cells[r * width];
                    if (const auto key = keys->at(first + qsizetype(r)))
                        cell[keyColumn] = QString::fromUtf8(key->data(), qsizetype(key->size()));
                    cell[sumColumn] = sums[r].value();
                }
            }));
    }
    result->sortedText = [keys](qsizetype row) { return keys->at(row); };
    return result;
}

} // namespace tfx::paradox
