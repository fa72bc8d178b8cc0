#include "ParadoxTableData.h"

#include "ParadoxMemoFile.h"
#include "ParadoxTextFold.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace tfx::paradox {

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
        return QVariant::fromValue(c.ints[size_t(row)]);
    case PxType::Logical:
        return QVariant(c.ints[size_t(row)] != 0);
    case PxType::Date:
        return QVariant(dayNumberToDate(qint32(c.ints[size_t(row)])));
    case PxType::Time:
        return QVariant(millisecondsToTime(qint32(c.ints[size_t(row)])));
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
        return it->second;

    const ColumnData& c = columns[size_t(column)];
    std::vector<quint32> order(static_cast<size_t>(rowCount));
    std::iota(order.begin(), order.end(), 0u);
    const auto nullsFirst = [&](quint32 a, quint32 b, auto less) {
        if (c.nulls[a] || c.nulls[b])
            return c.nulls[a] > c.nulls[b];
        return less(a, b);
    };
    switch (storageOf(header.fields[column].type)) {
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
    case Storage::Text: {
        // Equal texts are grouped by hashing; only the distinct texts are sorted by collation.
        std::unordered_map<std::string_view, quint32> groups;
        std::vector<quint32> groupOf(static_cast<size_t>(rowCount));
        std::vector<std::string_view> distinct;
        for (qsizetype r = 0; r < rowCount; ++r) {
            if (c.nulls[size_t(r)])
                continue;
            auto [g, added] = groups.try_emplace(text(column, r), quint32(distinct.size()));
            if (added)
                distinct.push_back(g->first);
            groupOf[size_t(r)] = g->second;
        }
        std::vector<quint32> byText(distinct.size());
        std::iota(byText.begin(), byText.end(), 0u);
        std::sort(byText.begin(), byText.end(),
                  [&](quint32 a, quint32 b) { return compareText(distinct[a], distinct[b]) < 0; });
        std::vector<quint32> rank(distinct.size());
        for (size_t i = 0; i < byText.size(); ++i)
            rank[byText[i]] = quint32(i);
        // Counting sort by rank keeps chain order within a group; NULLs go first.
        std::vector<quint32> start(distinct.size() + 2, 0);
        for (qsizetype r = 0; r < rowCount; ++r)
            ++start[c.nulls[size_t(r)] ? 0 : rank[groupOf[size_t(r)]] + 1];
        quint32 sum = 0;
        for (auto& s : start) {
            const quint32 n = s;
            s = sum;
            sum += n;
        }
        for (qsizetype r = 0; r < rowCount; ++r) {
            const size_t slot = c.nulls[size_t(r)] ? 0 : rank[groupOf[size_t(r)]] + 1;
            order[start[slot]++] = quint32(r);
        }
        break;
    }
    case Storage::Bytes:
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return nullsFirst(
                a, b, [&](quint32 x, quint32 y) { return text(column, x) < text(column, y); });
        });
        break;
    case Storage::Blob:
        break; // memo and BLOB values are not ordered
    }
    return m_orders.emplace(column, std::move(order)).first->second;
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
        out.bytes.reserve(c.bytes.size());
        out.offsets.reserve(rows.size() + 1);
        for (quint32 r : rows) {
            out.bytes.append(c.text(r));
            out.offsets.push_back(quint32(out.bytes.size()));
        }
        break;
    case Storage::Blob:
        out.bytes.reserve(c.bytes.size());
        for (quint32 r : rows)
            out.bytes.append(c.slot(r, width));
        break;
    }
    return out;
}

} // namespace

const ColumnData& TableData::columnInOrder(int orderColumn, int column) const
{
    if (orderColumn < 0)
        return columns[size_t(column)];
    std::lock_guard lock(m_mutex);
    auto& slot = m_arranged[{orderColumn, column}];
    if (!slot) {
        const std::vector<quint32>& rows = ascendingOrder(orderColumn);
        slot = std::make_unique<ColumnData>(arrange(columns[size_t(column)],
                                                    storageOf(header.fields[column].type),
                                                    size_t(header.fields[column].length), rows));
    }
    return *slot;
}

const FoldedText& TableData::foldedInOrder(int orderColumn, int column) const
{
    std::lock_guard lock(m_mutex);
    auto& slot = m_folded[{orderColumn, column}];
    if (!slot) {
        const ColumnData& c = columnInOrder(orderColumn, column);
        auto folded = std::make_unique<FoldedText>();
        folded->bytes.reserve(c.bytes.size());
        folded->offsets.reserve(size_t(rowCount) + 1);
        for (qsizetype i = 0; i < rowCount; ++i) {
            appendFolded(folded->bytes, c.text(size_t(i)));
            folded->offsets.push_back(quint32(folded->bytes.size()));
        }
        slot = std::move(folded);
    }
    return *slot;
}

} // namespace tfx::paradox
