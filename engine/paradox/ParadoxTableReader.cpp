#include "ParadoxTableReader.h"

#include "EDBEngineError.h"
#include "ParadoxBlockChain.h"
#include "ParadoxErrors.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace tfx::paradox {

namespace {

constexpr qint32 lastDayNumber = 3652059; // 9999-12-31
constexpr qint64 msPerDay = 86400000;

void throwOpenError(TableFile::OpenError error, const QString& path)
{
    switch (error) {
    case TableFile::OpenError::NotFound:
        throwFileError(dbierr::NoSuchTable, QStringLiteral("Table does not exist."), path);
    case TableFile::OpenError::AccessDenied:
        throwFileError(dbierr::FileNoAccess, QStringLiteral("Permission denied."), path);
    default:
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    }
}

inline quint32 be16(const uchar* p)
{
    return (quint32(p[0]) << 8) | p[1];
}

inline quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

inline quint64 be64(const uchar* p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return qFromBigEndian(v);
}

// Number, Money and Timestamp: see encodeDouble. nullopt-free for speed: `null` says.
inline double decodeDoubleFast(const uchar* p, bool& null)
{
    quint64 bits = be64(p);
    null = bits == 0;
    if (bits >> 63)
        bits &= ~(quint64(1) << 63);
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// Decodes the records of one block into the columns, one field at a time: each column's
// arrays grow by the block's records and are filled in place.
class BlockDecoder
{
public:
    BlockDecoder(TableData& table) : m_table(table), m_header(table.header) {}

    void decode(const BlockVisit& b)
    {
        const size_t first = size_t(m_table.rowCount);
        for (int c = 0; c < m_header.fields.size(); ++c)
            decodeField(c, b.block + 6, b.count, first);
        m_table.rowCount += b.count;
    }

private:
    void decodeField(int c, const uchar* records, int count, size_t first)
    {
        const FieldInfo& f = m_header.fields[c];
        ColumnData& col = m_table.columns[size_t(c)];
        const int rs = m_header.recordSize;
        const uchar* p = records + f.offset;
        col.nulls.resize(first + size_t(count));
        quint8* nulls = col.nulls.data() + first;
        qint64* ints = nullptr;
        double* reals = nullptr;
        switch (storageOf(f.type)) {
        case Storage::Integer:
            col.ints.resize(first + size_t(count));
            ints = col.ints.data() + first;
            break;
        case Storage::Real:
            col.reals.resize(first + size_t(count));
            reals = col.reals.data() + first;
            break;
        default:
            break;
        }
        switch (f.type) {
        case PxType::Short:
            for (int r = 0; r < count; ++r, p += rs) {
                const quint32 u = be16(p);
                nulls[r] = u == 0;
                ints[r] = qint64(u) - 0x8000;
            }
            break;
        case PxType::Long:
        case PxType::AutoInc:
            for (int r = 0; r < count; ++r, p += rs) {
                const quint32 u = be32(p);
                nulls[r] = u == 0;
                ints[r] = qint64(u) - 0x80000000LL;
            }
            break;
        case PxType::Date:
            for (int r = 0; r < count; ++r, p += rs) {
                const qint64 day = qint64(be32(p)) - 0x80000000LL;
                const bool valid = be32(p) != 0 && day >= 1 && day <= lastDayNumber;
                nulls[r] = !valid;
                ints[r] = valid ? day : 0;
            }
            break;
        case PxType::Time:
            for (int r = 0; r < count; ++r, p += rs) {
                const qint64 ms = qint64(be32(p)) - 0x80000000LL;
                const bool valid = be32(p) != 0 && ms >= 0 && ms < msPerDay;
                nulls[r] = !valid;
                ints[r] = valid ? ms : 0;
            }
            break;
        case PxType::Logical:
            for (int r = 0; r < count; ++r, p += rs) {
                nulls[r] = *p != 0x80 && *p != 0x81; // any other byte is no value
                ints[r] = *p == 0x81;
            }
            break;
        case PxType::Number:
        case PxType::Money:
            for (int r = 0; r < count; ++r, p += rs) {
                bool null;
                const double v = decodeDoubleFast(p, null);
                const bool valid = !null && !std::isnan(v);
                nulls[r] = !valid;
                reals[r] = valid ? v : 0.0;
            }
            break;
        case PxType::Timestamp:
            for (int r = 0; r < count; ++r, p += rs) {
                bool null;
                const double v = decodeDoubleFast(p, null);
                const bool valid =
                    !null && v >= double(msPerDay) && v < double(lastDayNumber + 1) * msPerDay;
                nulls[r] = !valid;
                reals[r] = valid ? v : 0.0;
            }
            break;
        case PxType::BCD:
            for (int r = 0; r < count; ++r, p += rs) {
                const auto v = decodeBcd(p, f.sizeByte);
                nulls[r] = !v;
                reals[r] = v ? *v : 0.0;
            }
            break;
        case PxType::Alpha:
            col.offsets.reserve(first + size_t(count) + 1);
            for (int r = 0; r < count; ++r, p += rs) {
                int len = 0;
                while (len < f.length && p[len])
                    ++len;
                nulls[r] = len == 0;
                m_header.codec.appendUtf8(col.bytes, p, len);
                col.offsets.push_back(quint32(col.bytes.size()));
            }
            checkArena(col);
            break;
        case PxType::Bytes:
            for (int r = 0; r < count; ++r, p += rs) {
                const bool null = isAllZero(p, f.length);
                nulls[r] = null;
                if (!null)
                    col.bytes.append(reinterpret_cast<const char*>(p), size_t(f.length));
                col.offsets.push_back(quint32(col.bytes.size()));
            }
            checkArena(col);
            break;
        case PxType::Memo:
        case PxType::Blob:
        case PxType::FmtMemo:
        case PxType::Ole:
        case PxType::Graphic:
            for (int r = 0; r < count; ++r, p += rs) {
                const uchar* d = p + f.length - 10;
                const quint32 length = quint32(d[4]) | (quint32(d[5]) << 8) |
                                       (quint32(d[6]) << 16) | (quint32(d[7]) << 24);
                nulls[r] = length == 0;
                col.bytes.append(reinterpret_cast<const char*>(p), size_t(f.length));
            }
            break;
        }
    }

    // Offsets are 32-bit: a column whose text passes 4 GiB cannot be held.
    void checkArena(const ColumnData& col)
    {
        if (col.bytes.size() > 0xFFFFFF00u)
            throwFileError(dbierr::ReadError, QStringLiteral("Table too large."), m_header.path);
    }

    TableData& m_table;
    const TableHeader& m_header;
};

} // namespace

std::pair<QByteArray, FileStamp> TableReader::readFile(const QString& path)
{
    TableFile::OpenError error = TableFile::OpenError::None;
    auto file = TableFile::open(path, TableFile::Access::Read, &error);
    if (!file)
        throwOpenError(error, path);
    // A file written while we read it is read again, a few times at most.
    for (int attempt = 0;; ++attempt) {
        const auto before = file->stamp();
        auto data = file->readAll();
        const auto after = file->stamp();
        if (!before || !data || !after)
            throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
        if ((*before == *after && data->size() == after->size) || attempt == 4)
            return {*data, *before};
    }
}

std::shared_ptr<TableData> TableReader::read(const QString& path)
{
    auto [bytes, stamp] = readFile(path);
    return decode(bytes, path, stamp);
}

std::shared_ptr<TableData> TableReader::decode(const QByteArray& file, const QString& path,
                                               const FileStamp& stamp)
{
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    auto table = std::make_shared<TableData>();
    table->header = parseHeader(data, file.size(), file.size(), path, FileKind::Table);
    table->stamp = stamp;
    table->head = file.left(stampHeadSize);
    const TableHeader& h = table->header;

    // Room for the records the blocks can hold, never more than the header promises.
    const qint64 capacity = qint64(h.fileBlocks) * h.maxRecordsPerBlock();
    const size_t expected = size_t(qMin<qint64>(h.numRecords, capacity));
    table->columns.resize(size_t(h.fields.size()));
    for (int c = 0; c < h.fields.size(); ++c) {
        ColumnData& col = table->columns[size_t(c)];
        col.nulls.reserve(expected);
        switch (storageOf(h.fields[c].type)) {
        case Storage::Integer:
            col.ints.reserve(expected);
            break;
        case Storage::Real:
            col.reals.reserve(expected);
            break;
        case Storage::Text:
        case Storage::Bytes:
            col.offsets.reserve(expected + 1);
            col.bytes.reserve(expected * size_t(qMin(h.fields[c].length, 16)));
            break;
        case Storage::Blob:
            col.bytes.reserve(expected * size_t(h.fields[c].length));
            break;
        }
    }
    BlockDecoder decoder(*table);
    walkBlocks(
        h, data, [&](const BlockVisit& b) { decoder.decode(b); }, &table->warnings);
    return table;
}

TableHeader TableReader::readHeader(const QString& path, FileKind kind)
{
    TableFile::OpenError error = TableFile::OpenError::None;
    auto file = TableFile::open(path, TableFile::Access::Read, &error);
    if (!file)
        throwOpenError(error, path);
    const auto stamp = file->stamp();
    if (!stamp)
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    if (stamp->size < fixedHeaderSize)
        throwCorruptHeader(path);
    QByteArray fixed(fixedHeaderSize, Qt::Uninitialized);
    if (!file->readAt(0, fixed.data(), fixedHeaderSize))
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    const int claimed =
        claimedHeaderSize(reinterpret_cast<const uchar*>(fixed.constData()), fixed.size());
    const qint64 length = qBound(qint64(fixedHeaderSize), qint64(claimed), stamp->size);
    QByteArray head(qsizetype(length), Qt::Uninitialized);
    if (!file->readAt(0, head.data(), length))
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    return parseHeader(reinterpret_cast<const uchar*>(head.constData()), head.size(), stamp->size,
                       path, kind);
}

} // namespace tfx::paradox
