#include "ParadoxTableData.h"

#include "ParadoxHugePages.h"
#include "ParadoxMemoFile.h"
#include "ParadoxSideBySide.h"
#include "ParadoxTextFold.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace tfx::paradox {

bool coversFields(const FieldSet& held, const FieldSet& wanted)
{
    if (held.empty())
        return true;
    if (wanted.empty())
        return std::find(held.cbegin(), held.cend(), false) == held.cend();
    for (size_t f = 0; f < wanted.size(); ++f) {
        if (wanted[f] && (f >= held.size() || !held[f]))
            return false;
    }
    return true;
}

FieldSet unitedFields(const FieldSet& a, const FieldSet& b)
{
    if (a.empty() || b.empty())
        return {};
    FieldSet both(std::max(a.size(), b.size()), false);
    for (size_t f = 0; f < both.size(); ++f)
        both[f] = (f < a.size() && a[f]) || (f < b.size() && b[f]);
    return both;
}

void TextWork::add(const TextWork& other)
{
    const auto unite = [](std::vector<bool>& to, const std::vector<bool>& from) {
        to.resize(std::max(to.size(), from.size()), false);
        for (size_t f = 0; f < from.size(); ++f)
            to[f] = to[f] || from[f];
    };
    unite(ranked, other.ranked);
    unite(folded, other.folded);
}

namespace {

// Sixteen bytes of a value from `from` on, big-endian in two words, zeros past its end: two
// values alike before `from` whose keys differ compare as their keys do.
struct ValueKey
{
    quint64 high;
    quint64 low;
    quint32 id;
};

ValueKey keyOf(std::string_view value, size_t from, quint32 id)
{
    uchar bytes[16] = {};
    if (value.size() > from)
        std::memcpy(bytes, value.data() + from, qMin<size_t>(value.size() - from, sizeof bytes));
    return ValueKey{qFromBigEndian<quint64>(bytes), qFromBigEndian<quint64>(bytes + 8), id};
}

// Sorts many keys by their sixteen bytes, a byte at a time from the last, each pass keeping the
// order of the one before; a byte every key shares is skipped (all but the first six of a
// six-digit code). Linear, where comparing keys grows as n log n, and reads them in order.
void radixSortKeys(std::vector<ValueKey>::iterator first, std::vector<ValueKey>::iterator last)
{
    const size_t count = size_t(last - first);
    const auto byteOf = [](const ValueKey& k, int b) {
        return size_t(((b < 8 ? k.low : k.high) >> (8 * (b % 8))) & 0xFF);
    };
    std::vector<std::array<quint32, 256>> counts(16);
    for (auto k = first; k != last; ++k) {
        for (int b = 0; b < 16; ++b)
            ++counts[size_t(b)][byteOf(*k, b)];
    }
    std::vector<ValueKey> buffer(count);
    ValueKey* from = &*first;
    ValueKey* to = buffer.data();
    for (int b = 0; b < 16; ++b) {
        std::array<quint32, 256>& places = counts[size_t(b)];
        if (std::find(places.cbegin(), places.cend(), quint32(count)) != places.cend())
            continue;
        quint32 place = 0;
        for (quint32& c : places)
            place += std::exchange(c, place);
        for (size_t i = 0; i < count; ++i)
            to[places[byteOf(from[i], b)]++] = from[i];
        std::swap(from, to);
    }
    if (from != &*first)
        std::copy(from, from + count, first);
}

// Sorts `keys`, taken from `from` on of values alike before it, by `less`: by the keys, then
// each run of equal keys by the next sixteen bytes of its values, until the values of a run end
// and `less` tells them apart. Most comparisons then read two keys side by side rather than two
// values anywhere in memory, also where many values share a long beginning (descriptions of one
// kind of product), and each value is read once for every sixteen bytes it shares.
template <typename ValueOf, typename Less>
void sortKeys(std::vector<ValueKey>::iterator first, std::vector<ValueKey>::iterator last,
              size_t from, ValueOf valueOf, Less less)
{
    const auto sameKey = [](const ValueKey& a, const ValueKey& b) {
        return a.high == b.high && a.low == b.low;
    };
    constexpr ptrdiff_t radixKeys = 4096;
    if (last - first >= radixKeys) {
        radixSortKeys(first, last);
    } else {
        std::sort(first, last, [](const ValueKey& a, const ValueKey& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
    }
    constexpr size_t width = 16;
    const auto orderRuns = [&](std::vector<ValueKey>::iterator begin,
                               std::vector<ValueKey>::iterator end) {
        for (auto run = begin; run != end;) {
            const auto next =
                std::find_if_not(run + 1, end, [&](const ValueKey& k) { return sameKey(k, *run); });
            if (next - run > 1) {
                bool longer = false;
                for (auto k = run; k != next; ++k) {
                    const std::string_view value = valueOf(k->id);
                    longer = longer || value.size() > from + width;
                    *k = keyOf(value, from + width, k->id);
                }
                if (longer) {
                    sortKeys(run, next, from + width, valueOf, less);
                } else {
                    std::sort(run, next, [&](const ValueKey& a, const ValueKey& b) {
                        return less(a.id, b.id);
                    });
                }
            }
            run = next;
        }
    };
    // Runs of equal keys are ordered each apart from the others: those of many keys on two
    // threads, split where a run ends past the middle.
    if (from > 0 || size_t(last - first) < valuesWorthTwoThreads) {
        orderRuns(first, last);
        return;
    }
    auto middle = first + (last - first) / 2;
    while (middle != last && sameKey(*middle, *(middle - 1)))
        ++middle;
    runSideBySide([&] { orderRuns(middle, last); }, [&] { orderRuns(first, middle); });
}

// Sorts the ids of distinct values by `less`, the order of the bytes `valueOf` gives for them
// first.
template <typename ValueOf, typename Less>
void sortIds(std::vector<quint32>& ids, ValueOf valueOf, Less less)
{
    std::vector<ValueKey> keys;
    keys.reserve(ids.size());
    for (quint32 id : ids)
        keys.push_back(keyOf(valueOf(id), 0, id));
    sortKeys(keys.begin(), keys.end(), 0, valueOf, less);
    for (size_t i = 0; i < keys.size(); ++i)
        ids[i] = keys[i].id;
}

// Parts the rows by the high bits of their keys into `order`, each part in row order, keeping
// with each row the low bits of its key; then counts out each part in its places by those bits.
// A row and its low bits packed in 32 bits are parted in `order` itself; in 64 bits, aside.
template <typename Packed, typename Key>
void partAndCount(size_t rows, int lowBits, int rowBits, const std::vector<size_t>& start, Key key,
                  std::vector<quint32>& order)
{
    std::vector<Packed> aside;
    Packed* parted = nullptr;
    if constexpr (sizeof(Packed) == sizeof(quint32)) {
        parted = order.data();
    } else {
        aside.resize(rows);
        parted = aside.data();
    }
    const quint32 lowMask = (quint32(1) << lowBits) - 1;
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t r = 0; r < rows; ++r) {
        const quint32 k = key(r);
        parted[next[k >> lowBits]++] = (Packed(k & lowMask) << rowBits) | Packed(r);
    }

    const Packed rowMask = (Packed(1) << rowBits) - 1;
    std::vector<size_t> count(size_t(lowMask) + 2);
    std::vector<Packed> part;
    for (size_t p = 0; p + 1 < start.size(); ++p) {
        part.assign(parted + start[p], parted + start[p + 1]);
        std::fill(count.begin(), count.end(), 0);
        for (Packed e : part)
            ++count[size_t(e >> rowBits) + 1];
        std::partial_sum(count.begin(), count.end(), count.begin());
        quint32* places = order.data() + start[p];
        for (Packed e : part)
            places[count[size_t(e >> rowBits)]++] = quint32(e & rowMask);
    }
}

// The rows 0 to `rows` - 1 in ascending order of `key(row)`, below `keyCount`, rows of equal
// keys in their own order: a counting sort. With many distinct keys the rows are first parted
// by the keys' high bits into at most 1024 parts, then each part is counted out by the low
// bits, so that no pass writes at more places at once than the cache and the address
// translations hold: one pass over hundreds of thousands of keys writes each row far from the
// one before, and grows much faster than the rows.
template <typename Key> std::vector<quint32> rowsByKey(size_t rows, quint32 keyCount, Key key)
{
    constexpr quint64 maxParts = 1024;
    int lowBits = 0;
    while ((quint64(keyCount) >> lowBits) > maxParts)
        ++lowBits;
    const size_t parts = size_t((quint64(keyCount) >> lowBits) + 1);
    std::vector<size_t> start(parts + 1, 0);
    for (size_t r = 0; r < rows; ++r)
        ++start[(key(r) >> lowBits) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());

    std::vector<quint32> order(rows);
    if (lowBits == 0) {
        for (size_t r = 0; r < rows; ++r)
            order[start[key(r)]++] = quint32(r);
        return order;
    }
    int rowBits = 1;
    while (rowBits < 32 && (quint64(1) << rowBits) < rows)
        ++rowBits;
    // A row and its key's low bits in 32 bits where they fit: no memory but the order's.
    if (rowBits + lowBits <= 32)
        partAndCount<quint32>(rows, lowBits, rowBits, start, key, order);
    else
        partAndCount<quint64>(rows, lowBits, 32, start, key, order);
    return order;
}

} // namespace

Storage storageOf(PxType type)
{
    switch (type) {
    case PxType::Short:
    case PxType::Long:
    case PxType::AutoInc:
    case PxType::Logical:
    case PxType::Date:
    case PxType::Time:
        return Storage::Integer;
    case PxType::Number:
    case PxType::Money:
    case PxType::BCD:
    case PxType::Timestamp:
        return Storage::Real;
    case PxType::Alpha:
        return Storage::Text;
    case PxType::Bytes:
        return Storage::Bytes;
    case PxType::Memo:
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic:
        return Storage::Blob;
    }
    return Storage::Bytes;
}

namespace {

// What a row of `field` takes in its column: its NULL flag and its value or id.
size_t bytesPerRow(const FieldInfo& field)
{
    switch (storageOf(field.type)) {
    case Storage::Integer:
    case Storage::Text:
    case Storage::Bytes:
        return 1 + sizeof(quint32);
    case Storage::Real:
        return 1 + sizeof(double);
    case Storage::Blob:
        return 1 + size_t(field.length);
    }
    return 1;
}

} // namespace

std::array<std::vector<int>, 2> fieldsInHalves(const TableHeader& header,
                                               const std::vector<int>& fields)
{
    std::array<std::vector<int>, 2> halves;
    std::array<size_t, 2> bytes = {0, 0};
    for (const int c : fields) {
        const size_t lighter = bytes[1] < bytes[0] ? 1 : 0;
        halves[lighter].push_back(c);
        bytes[lighter] += bytesPerRow(header.fields[c]);
    }
    return halves;
}

namespace {

template <typename T>
void appendRange(std::vector<T>& to, const std::vector<T>& from, size_t first, size_t count)
{
    to.insert(to.end(), from.begin() + qsizetype(first), from.begin() + qsizetype(first + count));
}

} // namespace

void ColumnData::appendRows(const ColumnData& from, Storage storage, size_t width, size_t first,
                            size_t count)
{
    appendRange(nulls, from.nulls, first, count);
    switch (storage) {
    case Storage::Integer:
        appendRange(ints, from.ints, first, count);
        break;
    case Storage::Real:
        appendRange(reals, from.reals, first, count);
        break;
    case Storage::Text:
    case Storage::Bytes:
        appendRange(ids, from.ids, first, count);
        break;
    case Storage::Blob:
        blobSlots.append(from.blobSlots, first * width, count * width);
        break;
    }
}

void TableData::startColumns(size_t rows, const TableData* previous)
{
    columns.resize(size_t(header.fields.size()));
    for (int c = 0; c < header.fields.size(); ++c) {
        ColumnData& col = columns[size_t(c)];
        if (!decodes(c))
            continue;
        reserveLarge(col.nulls, rows);
        switch (storageOf(header.fields[c].type)) {
        case Storage::Integer:
            reserveLarge(col.ints, rows);
            break;
        case Storage::Real:
            reserveLarge(col.reals, rows);
            break;
        case Storage::Text:
        case Storage::Bytes:
            col.values =
                previous ? previous->columns[size_t(c)].values : std::make_shared<TextDictionary>();
            reserveLarge(col.ids, rows);
            break;
        case Storage::Blob:
            col.blobSlots.reserve(rows * size_t(header.fields[c].length));
            preferHugePages(col.blobSlots.data(), col.blobSlots.capacity());
            break;
        }
    }
}

QString memoPathFor(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QDir dir = info.dir();
    const QString wanted = info.completeBaseName() + QStringLiteral(".mb");
    const QStringList candidates = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

std::string_view TableData::blobSlot(int column, qsizetype row) const
{
    return columns[size_t(column)].slot(size_t(row), size_t(header.fields[column].length));
}

std::optional<QByteArray> TableData::blobBytes(int column, qsizetype row) const
{
    if (isNull(column, row))
        return std::nullopt;
    return blobFromSlot(column, blobSlot(column, row));
}

std::optional<QByteArray> TableData::blobFromSlot(int column, std::string_view slotBytes) const
{
    const FieldInfo& f = header.fields[column];
    const auto* slot = reinterpret_cast<const uchar*>(slotBytes.data());
    if (slotBytes.size() != size_t(f.length))
        return std::nullopt;
    const int leaderSize = f.length - 10;
    const uchar* d = slot + leaderSize;
    const quint32 locator =
        quint32(d[0]) | (quint32(d[1]) << 8) | (quint32(d[2]) << 16) | (quint32(d[3]) << 24);
    const quint32 length =
        quint32(d[4]) | (quint32(d[5]) << 8) | (quint32(d[6]) << 16) | (quint32(d[7]) << 24);
    if (locator == 0) {
        if (length > quint32(leaderSize))
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(slot), qsizetype(length));
    }
    if (length == 0)
        return std::nullopt;
    std::shared_ptr<MemoFile> memo;
    {
        std::lock_guard lock(m_mutex);
        if (!m_memoOpened) {
            m_memoOpened = true;
            const QString path = memoPathFor(header.path);
            if (!path.isEmpty())
                m_memo = MemoFile::open(path, header.key);
        }
        memo = m_memo;
    }
    if (!memo)
        return std::nullopt;
    return memo->read(locator, length, f.type);
}

QVariant TableData::value(int column, qsizetype row) const
{
    if (isNull(column, row))
        return {};
    const FieldInfo& f = header.fields[column];
    const ColumnData& c = columns[size_t(column)];
    switch (f.type) {
    case PxType::Short:
    case PxType::Long:
    case PxType::AutoInc:
        return QVariant::fromValue(qint64(c.ints[size_t(row)]));
    case PxType::Logical:
        return QVariant(c.ints[size_t(row)] != 0);
    case PxType::Date:
        return QVariant(dayNumberToDate(c.ints[size_t(row)]));
    case PxType::Time:
        return QVariant(millisecondsToTime(c.ints[size_t(row)]));
    case PxType::Number:
    case PxType::Money:
    case PxType::BCD:
        return QVariant(c.reals[size_t(row)]);
    case PxType::Timestamp:
        return QVariant(timestampToDateTime(c.reals[size_t(row)]));
    case PxType::Alpha: {
        const std::string_view t = text(column, row);
        return QVariant(QString::fromUtf8(t.data(), qsizetype(t.size())));
    }
    case PxType::Bytes: {
        const std::string_view t = text(column, row);
        return QVariant(QByteArray(t.data(), qsizetype(t.size())));
    }
    case PxType::Memo:
    case PxType::FmtMemo: {
        const auto bytes = blobBytes(column, row);
        return bytes ? QVariant(header.codec.toUnicode(*bytes)) : QVariant();
    }
    case PxType::Blob:
    case PxType::Ole:
    case PxType::Graphic: {
        const auto bytes = blobBytes(column, row);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    }
    return {};
}

const std::vector<quint32>& TableData::ascendingOrder(int column) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_orders.find(column);
    if (it != m_orders.end())
        return *it->second;
    const auto inherited = m_inheritedOrders.find(column);
    if (inherited != m_inheritedOrders.end()) {
        auto kept = inherited->second;
        m_inheritedOrders.erase(inherited);
        return *m_orders.emplace(column, std::move(kept)).first->second;
    }

    const ColumnData& c = columns[size_t(column)];
    const Storage storage = storageOf(header.fields[column].type);
    std::vector<quint32> order;
    if (storage == Storage::Text || storage == Storage::Bytes) {
        // Only the distinct values are sorted; rows follow by a counting sort on their value's
        // rank, which keeps chain order among equal values. NULLs go first.
        const std::vector<quint32>& rank = valueRanks(column);
        order = rowsByKey(size_t(rowCount), quint32(rank.size() + 1),
                          [&](size_t r) { return c.nulls[r] ? 0 : rank[c.ids[r]] + 1; });
    } else {
        order.resize(size_t(rowCount));
        std::iota(order.begin(), order.end(), 0u);
    }
    const auto nullsFirst = [&](quint32 a, quint32 b, auto less) {
        if (c.nulls[a] || c.nulls[b])
            return c.nulls[a] > c.nulls[b];
        return less(a, b);
    };
    switch (storage) {
    case Storage::Integer:
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return nullsFirst(a, b, [&](quint32 x, quint32 y) { return c.ints[x] < c.ints[y]; });
        });
        break;
    case Storage::Real:
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return nullsFirst(a, b, [&](quint32 x, quint32 y) { return c.reals[x] < c.reals[y]; });
        });
        break;
    case Storage::Text:
    case Storage::Bytes:
    case Storage::Blob:
        break; // text is in order already; memo and BLOB values are not ordered
    }
    return *m_orders.emplace(column, std::make_shared<const Order>(std::move(order))).first->second;
}

void TableData::prepare(const TextWork& work) const
{
    for (int c = 0; c < int(columns.size()); ++c) {
        if (!decodes(c) || storageOf(header.fields[c].type) != Storage::Text)
            continue;
        if (size_t(c) < work.ranked.size() && work.ranked[size_t(c)])
            valueRanks(c);
        else if (size_t(c) < work.folded.size() && work.folded[size_t(c)])
            foldedValues(c);
    }
    // A scan in the order of a ranked field reads every field decoded, each arranged in that
    // order: arranged here, beside the other tables' reads, rather than at the first row.
    for (int c = 0; c < int(columns.size()); ++c) {
        if (decodes(c) && size_t(c) < work.ranked.size() && work.ranked[size_t(c)])
            arrangeAll(c);
    }
}

const std::vector<quint32>& TableData::valueRanks(int column) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_ranks.find(column);
    if (it != m_ranks.end())
        return *it->second;

    const TextDictionary& values = *columns[size_t(column)].values;
    const bool text = storageOf(header.fields[column].type) == Storage::Text;
    // The collation of compareText: folded letters, then the exact bytes. Folded UTF-8
    // compares byte-wise in the order of its folded code points.
    const FoldedText* folded = text ? &foldedValues(column) : nullptr;
    const auto valueOf = [&](quint32 id) { return folded ? folded->at(id) : values.at(id); };
    const auto less = [&](quint32 a, quint32 b) {
        if (folded) {
            const int c = folded->at(a).compare(folded->at(b));
            if (c != 0)
                return c < 0;
        }
        return values.at(a) < values.at(b);
    };

    // The values the previous version ranked keep their order; only the new ones are sorted,
    // then merged in.
    std::vector<quint32> byValue;
    const auto inherited = m_inheritedRanks.find(column);
    if (inherited != m_inheritedRanks.end() && inherited->second->size() == values.size()) {
        auto kept = inherited->second; // no new value: the very same ranks
        m_inheritedRanks.erase(inherited);
        return *m_ranks.emplace(column, std::move(kept)).first->second;
    }
    if (inherited != m_inheritedRanks.end() && inherited->second->size() < values.size()) {
        const Ranks& old = *inherited->second;
        std::vector<quint32> kept(old.size()), added(values.size() - old.size());
        for (size_t id = 0; id < old.size(); ++id)
            kept[old[id]] = quint32(id);
        std::iota(added.begin(), added.end(), quint32(old.size()));
        sortIds(added, valueOf, less);
        byValue.resize(values.size());
        std::merge(kept.begin(), kept.end(), added.begin(), added.end(), byValue.begin(), less);
        m_inheritedRanks.erase(inherited);
    } else {
        byValue.resize(values.size());
        std::iota(byValue.begin(), byValue.end(), 0u);
        sortIds(byValue, valueOf, less);
    }
    auto rank = std::make_shared<Ranks>(byValue.size());
    for (size_t i = 0; i < byValue.size(); ++i)
        (*rank)[byValue[i]] = quint32(i);
    return *m_ranks.emplace(column, std::move(rank)).first->second;
}

const FoldedText& TableData::foldedValues(int column) const
{
    std::lock_guard lock(m_mutex);
    auto& slot = m_folded[column];
    if (!slot) {
        const TextDictionary& values = *columns[size_t(column)].values;
        // The values the previous version folded are taken over; only new ones are folded.
        const auto inherited = m_inheritedFolded.find(column);
        std::shared_ptr<const FoldedText> kept;
        if (inherited != m_inheritedFolded.end()) {
            kept = inherited->second;
            m_inheritedFolded.erase(inherited);
        }
        if (kept && kept->offsets.size() == size_t(values.size()) + 1) {
            slot = std::move(kept);
            return *slot;
        }
        auto folded = std::make_shared<FoldedText>();
        if (kept && kept->offsets.size() <= size_t(values.size()) + 1)
            *folded = *kept;
        folded->bytes.reserve(values.byteSize());
        folded->offsets.reserve(size_t(values.size()) + 1);
        const auto foldInto = [&](FoldedText& into, quint32 first, quint32 end) {
            for (quint32 id = first; id < end; ++id) {
                appendFolded(into.bytes, values.at(id));
                into.offsets.push_back(quint32(into.bytes.size()));
            }
        };
        // Many values are folded in two halves side by side, the later half then appended.
        const quint32 start = quint32(folded->offsets.size() - 1);
        if (values.size() - start < valuesWorthTwoThreads) {
            foldInto(*folded, start, values.size());
        } else {
            const quint32 middle = start + (values.size() - start) / 2;
            FoldedText later;
            runSideBySide([&] { foldInto(later, middle, values.size()); },
                          [&] { foldInto(*folded, start, middle); });
            const quint32 base = quint32(folded->bytes.size());
            folded->bytes.append(later.bytes);
            for (size_t i = 1; i < later.offsets.size(); ++i)
                folded->offsets.push_back(base + later.offsets[i]);
        }
        slot = std::move(folded);
    }
    return *slot;
}

void TableData::inheritValueCaches(const TableData& previous)
{
    std::scoped_lock lock(m_mutex, previous.m_mutex);
    // What the previous version had inherited and not yet used still holds.
    for (const auto* ranks : {&previous.m_ranks, &previous.m_inheritedRanks}) {
        for (const auto& [column, r] : *ranks) {
            if (r && decodes(column))
                m_inheritedRanks.emplace(column, r);
        }
    }
    for (const auto* folded : {&previous.m_folded, &previous.m_inheritedFolded}) {
        for (const auto& [column, f] : *folded) {
            if (f && decodes(column))
                m_inheritedFolded.emplace(column, f);
        }
    }
}

} // namespace tfx::paradox

namespace tfx::paradox {

namespace {

ColumnData arrange(const ColumnData& c, Storage storage, size_t width,
                   const std::vector<quint32>& rows)
{
    ColumnData out;
    out.nulls.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        out.nulls[i] = c.nulls[rows[i]];
    switch (storage) {
    case Storage::Integer:
        out.ints.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            out.ints[i] = c.ints[rows[i]];
        break;
    case Storage::Real:
        out.reals.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            out.reals[i] = c.reals[rows[i]];
        break;
    case Storage::Text:
    case Storage::Bytes:
        out.values = c.values;
        out.ids.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            out.ids[i] = c.ids[rows[i]];
        break;
    case Storage::Blob:
        out.blobSlots.reserve(c.blobSlots.size());
        for (quint32 r : rows)
            out.blobSlots.append(c.slot(r, width));
        break;
    }
    return out;
}

} // namespace

void TableData::arrangeAll(int orderColumn) const
{
    std::vector<int> fresh; // neither arranged nor kept from the version before
    for (int c = 0; c < int(columns.size()); ++c) {
        if (!decodes(c))
            continue;
        std::lock_guard lock(m_mutex);
        if (!m_arranged.contains({orderColumn, c}) &&
            !m_inheritedArranged.contains({orderColumn, c}))
            fresh.push_back(c);
    }
    if (size_t(rowCount) >= rowsWorthTwoThreads && fresh.size() > 1) {
        // Each column is arranged apart from the others, outside the lock: the columns and the
        // order never change once made.
        const std::vector<quint32>& rows = ascendingOrder(orderColumn);
        std::vector<std::shared_ptr<const ColumnData>> made(columns.size());
        const auto arrangeEach = [&](const std::vector<int>& which) {
            for (const int c : which) {
                made[size_t(c)] = std::make_shared<const ColumnData>(
                    arrange(columns[size_t(c)], storageOf(header.fields[c].type),
                            size_t(header.fields[c].length), rows));
            }
        };
        const auto halves = fieldsInHalves(header, fresh);
        runSideBySide([&] { arrangeEach(halves[1]); }, [&] { arrangeEach(halves[0]); });
        std::lock_guard lock(m_mutex);
        for (const int c : fresh)
            m_arranged.emplace(Arrangement{orderColumn, c}, made[size_t(c)]);
    }
    for (int c = 0; c < int(columns.size()); ++c) {
        if (decodes(c))
            columnInOrder(orderColumn, c);
    }
}

const ColumnData& TableData::columnInOrder(int orderColumn, int column) const
{
    if (orderColumn < 0)
        return columns[size_t(column)];
    std::lock_guard lock(m_mutex);
    auto& slot = m_arranged[{orderColumn, column}];
    if (!slot) {
        const std::vector<quint32>& rows = ascendingOrder(orderColumn);
        const auto inherited = m_inheritedArranged.find({orderColumn, column});
        if (inherited != m_inheritedArranged.end()) {
            const auto kept = inherited->second;
            m_inheritedArranged.erase(inherited);
            const bool sameDictionary = kept->values == columns[size_t(column)].values;
            slot = !m_changedColumns[size_t(column)] && sameDictionary
                       ? kept
                       : patchedColumn(*kept, column, rows);
        } else {
            slot = std::make_shared<const ColumnData>(
                arrange(columns[size_t(column)], storageOf(header.fields[column].type),
                        size_t(header.fields[column].length), rows));
        }
    }
    return *slot;
}

std::shared_ptr<const ColumnData> TableData::patchedColumn(const ColumnData& arranged, int column,
                                                           const std::vector<quint32>& rows) const
{
    std::vector<bool> changed(size_t(rowCount), false);
    for (const auto& [first, end] : m_changedRows)
        std::fill(changed.begin() + first, changed.begin() + end, true);
    const ColumnData& from = columns[size_t(column)];
    const size_t width = size_t(header.fields[column].length);
    auto out = std::make_shared<ColumnData>(arranged);
    out->values = from.values;
    for (size_t p = 0; p < rows.size(); ++p) {
        const quint32 r = rows[p];
        if (!changed[r])
            continue;
        out->nulls[p] = from.nulls[r];
        switch (storageOf(header.fields[column].type)) {
        case Storage::Integer:
            out->ints[p] = from.ints[r];
            break;
        case Storage::Real:
            out->reals[p] = from.reals[r];
            break;
        case Storage::Text:
        case Storage::Bytes:
            out->ids[p] = from.ids[r];
            break;
        case Storage::Blob:
            out->blobSlots.replace(p * width, width, from.slot(r, width));
            break;
        }
    }
    return out;
}

void TableData::inheritArrangements(const TableData& previous,
                                    std::vector<std::pair<quint32, quint32>> changedRows,
                                    std::vector<bool> changedColumns)
{
    std::scoped_lock lock(m_mutex, previous.m_mutex);
    m_changedRows = std::move(changedRows);
    m_changedColumns = std::move(changedColumns);
    for (const auto& [column, order] : previous.m_orders) {
        if (order && decodes(column) && !m_changedColumns[size_t(column)])
            m_inheritedOrders.emplace(column, order);
    }
    for (const auto& [arrangement, arranged] : previous.m_arranged) {
        if (arranged && decodes(arrangement.second) && m_inheritedOrders.count(arrangement.first))
            m_inheritedArranged.emplace(arrangement, arranged);
    }
}

} // namespace tfx::paradox
