#include "ParadoxTableReader.h"

#include "EDBEngineError.h"
#include "ParadoxBlockChain.h"
#include "ParadoxErrors.h"
#include "ParadoxFileBlocks.h"
#include "ParadoxMemoryBlocks.h"
#include "ParadoxPrintedBlocks.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace tfx::paradox {

namespace {

constexpr qint32 lastDayNumber = 3652059; // 9999-12-31
// Below this a table is read again in one pass: two threads would not pay for themselves.
constexpr qint64 printedFileSize = 4 << 20;
constexpr qint64 msPerDay = 86400000;
// How long a read tries for one version of a file that keeps changing.
constexpr int busyMs = 1000;

void throwOpenError(TableFile::OpenError error, const QString& path)
{
    switch (error) {
    case TableFile::OpenError::NotFound:
        throwFileError(dbierr::NoSuchTable, QStringLiteral("Table does not exist."), path);
    case TableFile::OpenError::AccessDenied:
        throwFileError(dbierr::FileNoAccess, QStringLiteral("Permission denied."), path);
    case TableFile::OpenError::NotRegularFile:
        throwFileError(dbierr::ReadError, QStringLiteral("Not a regular file."), path);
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

// The fields of `wanted` that the table has; empty when that is all of them.
FieldSet fieldsOf(const TableHeader& header, FieldSet wanted)
{
    if (wanted.empty())
        return wanted;
    wanted.resize(size_t(header.fields.size()), false);
    if (std::find(wanted.cbegin(), wanted.cend(), false) == wanted.cend())
        wanted.clear();
    return wanted;
}

// Whether the rows of `previous` can stand for the unchanged blocks of a file with `header`: the
// same fields at the same places, the same code page and key. Its dictionaries must also not
// have gathered many more values than its rows hold, values that the rows of earlier versions
// held: a table edited all day is read afresh now and then.
bool reusable(const TableData& previous, const TableHeader& header, const FieldSet& wanted)
{
    if (previous.header.key != header.key || !sameRecordLayout(previous.header, header) ||
        !coversFields(previous.decodedFields, wanted))
        return false;
    for (int c = 0; c < header.fields.size(); ++c) {
        const auto& values = previous.columns[size_t(c)].values;
        if (values && values->size() > 2 * quint64(previous.rowCount) + 4096)
            return false;
    }
    return true;
}

// Decodes the records of each block of the chain into the columns, one field at a time: each
// column's arrays grow by the block's records and are filled in place. With a previous version
// of the table, a block whose records are byte for byte those of one of its blocks takes that
// block's rows instead; runs of such blocks are copied at once.
class BlockDecoder
{
public:
    BlockDecoder(TableData& table, const TableData* previous)
        : m_table(table), m_header(table.header), m_previous(previous),
          m_sharedValues(size_t(table.header.fields.size()), previous != nullptr)
    {
        if (!previous)
            return;
        m_reusable.reserve(previous->decodedBlocks.size());
        for (const DecodedBlock& b : previous->decodedBlocks)
            m_reusable.emplace(b.print, b);
    }

    void visit(const BlockVisit& b)
    {
        const size_t recordBytes = size_t(b.count) * size_t(m_header.recordSize);
        const uchar* bytes = nullptr;
        BlockPrint print;
        if (const BlockPrint* ahead = b.source->print(b.number)) {
            print = *ahead;
        } else {
            bytes = b.block();
            print = BlockPrint::of(bytes + 6, recordBytes);
        }
        const size_t first = size_t(m_table.rowCount) + m_runCount;
        m_table.decodedBlocks.push_back(DecodedBlock{print, quint32(first), quint32(b.count)});
        if (m_previous) {
            if (const DecodedBlock* kept = reusable(print, quint32(b.count))) {
                copyLater(kept->firstRow, size_t(b.count));
                return;
            }
        }
        if (!bytes) {
            // What is kept for the next read is the print of the bytes decoded.
            bytes = b.block();
            m_table.decodedBlocks.back().print = BlockPrint::of(bytes + 6, recordBytes);
        }
        finish();
        const size_t row = size_t(m_table.rowCount);
        for (int c = 0; c < m_header.fields.size(); ++c) {
            if (m_table.decodes(c))
                decodeField(c, bytes + 6, b.count, row);
        }
        m_table.rowCount += b.count;
        if (!m_decoded.empty() && m_decoded.back().second == row)
            m_decoded.back().second = quint32(row + size_t(b.count));
        else
            m_decoded.emplace_back(quint32(row), quint32(row + size_t(b.count)));
    }

    // Whether every row copied from the previous version kept its number.
    bool sameNumbering() const
    {
        return m_rowsKeptTheirPlace && m_previous && m_table.rowCount == m_previous->rowCount;
    }
    // The rows decoded rather than copied: ranges, first to past the last.
    const std::vector<std::pair<quint32, quint32>>& decodedRows() const { return m_decoded; }

    // The fields whose value differs from the previous version's in some decoded row, for a
    // table that numbers its rows as the previous version does.
    std::vector<bool> changedColumns() const
    {
        std::vector<bool> changed(size_t(m_header.fields.size()), false);
        for (int c = 0; c < m_header.fields.size(); ++c) {
            if (!m_table.decodes(c)) {
                changed[size_t(c)] = true; // nothing of it is known
                continue;
            }
            const ColumnData& a = m_table.columns[size_t(c)];
            const ColumnData& b = m_previous->columns[size_t(c)];
            const size_t width = size_t(m_header.fields[c].length);
            for (const auto& [first, end] : m_decoded) {
                for (size_t r = first; r < end && !changed[size_t(c)]; ++r) {
                    bool same = a.nulls[r] == b.nulls[r];
                    switch (storageOf(m_header.fields[c].type)) {
                    case Storage::Integer:
                        same = same && a.ints[r] == b.ints[r];
                        break;
                    case Storage::Real:
                        same = same && std::memcmp(&a.reals[r], &b.reals[r], sizeof(double)) == 0;
                        break;
                    case Storage::Text:
                    case Storage::Bytes:
                        same = same && a.values == b.values && a.ids[r] == b.ids[r];
                        break;
                    case Storage::Blob:
                        same = same && a.slot(r, width) == b.slot(r, width);
                        break;
                    }
                    changed[size_t(c)] = !same;
                }
            }
        }
        return changed;
    }

    // The block of the previous version whose records had these bytes: usually the one at the
    // same place in the chain, else any.
    const DecodedBlock* reusable(const BlockPrint& print, quint32 count) const
    {
        const size_t place = m_table.decodedBlocks.size() - 1;
        const auto& before = m_previous->decodedBlocks;
        const DecodedBlock* kept = nullptr;
        if (place < before.size() && before[place].print == print) {
            kept = &before[place];
        } else {
            const auto found = m_reusable.find(print);
            kept = found != m_reusable.end() ? &found->second : nullptr;
        }
        return kept && kept->count == count ? kept : nullptr;
    }

    // Copies the rows still waiting to be copied.
    void finish()
    {
        if (m_runCount == 0)
            return;
        for (int c = 0; c < m_header.fields.size(); ++c) {
            if (m_table.decodes(c))
                copyRows(c, m_runFirst, m_runCount);
        }
        m_table.rowCount += qsizetype(m_runCount);
        m_runCount = 0;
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
        qint32* ints = nullptr;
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
                ints[r] = qint32(qint64(u) - 0x8000);
            }
            break;
        case PxType::Long:
        case PxType::AutoInc:
            for (int r = 0; r < count; ++r, p += rs) {
                const quint32 u = be32(p);
                nulls[r] = u == 0;
                ints[r] = qint32(qint64(u) - 0x80000000LL);
            }
            break;
        case PxType::Date:
            for (int r = 0; r < count; ++r, p += rs) {
                const qint64 day = qint64(be32(p)) - 0x80000000LL;
                const bool valid = be32(p) != 0 && day >= 1 && day <= lastDayNumber;
                nulls[r] = !valid;
                ints[r] = valid ? qint32(day) : 0;
            }
            break;
        case PxType::Time:
            for (int r = 0; r < count; ++r, p += rs) {
                const qint64 ms = qint64(be32(p)) - 0x80000000LL;
                const bool valid = be32(p) != 0 && ms >= 0 && ms < msPerDay;
                nulls[r] = !valid;
                ints[r] = valid ? qint32(ms) : 0;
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
        case PxType::Alpha: {
            quint32* ids = growIds(col, first, count);
            const TextDictionary& values = *col.values;
            // First the block's texts, each looked up ahead; then their ids, by then mostly
            // in the cache. Plain ASCII is looked up where it lies in the block, other text in
            // its UTF-8 form in m_scratch, given room for the whole block so that it never
            // moves. A row repeating the value before it (a flag, a unit) is not looked up
            // again.
            m_scratch.clear();
            m_scratch.reserve(size_t(count) * f.length * TextCodec::maxUtf8PerByte);
            m_texts.clear();
            const uchar* last = nullptr;
            size_t lastLength = 0;
            for (int r = 0; r < count; ++r, p += rs) {
                const void* nul = std::memchr(p, 0, size_t(f.length));
                const size_t length = nul ? size_t(static_cast<const uchar*>(nul) - p) : f.length;
                nulls[r] = length == 0;
                if (last && length == lastLength && std::memcmp(p, last, length) == 0) {
                    m_texts.push_back(PendingText{{}, {}, true});
                    continue;
                }
                const std::string_view text =
                    m_header.codec.utf8View(p, qsizetype(length), m_scratch);
                const TextDictionary::Probe probe = TextDictionary::probeOf(text);
                values.prefetch(probe);
                m_texts.push_back(PendingText{text, probe, false});
                last = p;
                lastLength = length;
            }
            quint32 id = 0;
            for (int r = 0; r < count; ++r) {
                const PendingText& t = m_texts[size_t(r)];
                if (!t.repeat)
                    id = intern(c, col, t.text, t.probe);
                ids[r] = id;
            }
            checkSize(*col.values);
            break;
        }
        case PxType::Bytes: {
            quint32* ids = growIds(col, first, count);
            for (int r = 0; r < count; ++r, p += rs) {
                const bool null = isAllZero(p, f.length);
                nulls[r] = null;
                const std::string_view value(reinterpret_cast<const char*>(p),
                                             null ? 0 : size_t(f.length));
                ids[r] = intern(c, col, value, TextDictionary::probeOf(value));
            }
            checkSize(*col.values);
            break;
        }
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
                col.blobSlots.append(reinterpret_cast<const char*>(p), size_t(f.length));
            }
            break;
        }
    }

    // The id of a value in the column's dictionary. A dictionary still shared with the previous
    // version of the table is copied before a value it lacks is added, so that the previous
    // version never changes.
    quint32 intern(int c, ColumnData& col, std::string_view value,
                   const TextDictionary::Probe& probe)
    {
        if (m_sharedValues[size_t(c)]) {
            if (const auto id = col.values->find(value))
                return *id;
            col.values = std::make_shared<TextDictionary>(*col.values);
            m_sharedValues[size_t(c)] = false;
        }
        return col.values->intern(value, probe);
    }

    void copyLater(size_t first, size_t count)
    {
        if (first != size_t(m_table.rowCount) + m_runCount)
            m_rowsKeptTheirPlace = false;
        if (m_runCount > 0 && m_runFirst + m_runCount == first) {
            m_runCount += count;
            return;
        }
        finish();
        m_runFirst = first;
        m_runCount = count;
    }

    template <typename T>
    static void appendRange(std::vector<T>& to, const std::vector<T>& from, size_t first,
                            size_t count)
    {
        to.insert(to.end(), from.begin() + qsizetype(first),
                  from.begin() + qsizetype(first + count));
    }

    void copyRows(int c, size_t first, size_t count)
    {
        const ColumnData& from = m_previous->columns[size_t(c)];
        ColumnData& to = m_table.columns[size_t(c)];
        appendRange(to.nulls, from.nulls, first, count);
        switch (storageOf(m_header.fields[c].type)) {
        case Storage::Integer:
            appendRange(to.ints, from.ints, first, count);
            break;
        case Storage::Real:
            appendRange(to.reals, from.reals, first, count);
            break;
        case Storage::Text:
        case Storage::Bytes:
            appendRange(to.ids, from.ids, first, count);
            break;
        case Storage::Blob: {
            const size_t width = size_t(m_header.fields[c].length);
            to.blobSlots.append(from.blobSlots, first * width, count * width);
            break;
        }
        }
    }

    static quint32* growIds(ColumnData& col, size_t first, int count)
    {
        col.ids.resize(first + size_t(count));
        return col.ids.data() + first;
    }

    // Offsets are 32-bit, and folding may lengthen text: a column whose distinct text passes
    // 2 GiB cannot be held.
    void checkSize(const TextDictionary& values)
    {
        if (values.byteSize() > 0x7FFFFFFFu)
            throwFileError(dbierr::ReadError, QStringLiteral("Table too large."), m_header.path);
    }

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
};

// A table whose header has been read and validated, its records taken from `blocks`, or from
// `previous` where their bytes are unchanged.
std::shared_ptr<TableData> decodeRecords(const TableHeader& header, BlockSource& blocks,
                                         const TableData* previous, const FieldSet& wanted)
{
    auto table = std::make_shared<TableData>();
    table->header = header;
    const TableHeader& h = table->header;
    table->decodedFields = fieldsOf(h, wanted);
    if (previous && !reusable(*previous, header, table->decodedFields))
        previous = nullptr;

    // Room for the records the blocks can hold, never more than the header promises.
    const qint64 capacity = qint64(h.fileBlocks) * h.maxRecordsPerBlock();
    const size_t expected = size_t(qMin<qint64>(h.numRecords, capacity));
    table->columns.resize(size_t(h.fields.size()));
    for (int c = 0; c < h.fields.size(); ++c) {
        ColumnData& col = table->columns[size_t(c)];
        if (!table->decodes(c))
            continue;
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
            col.values =
                previous ? previous->columns[size_t(c)].values : std::make_shared<TextDictionary>();
            col.ids.reserve(expected);
            break;
        case Storage::Blob:
            col.blobSlots.reserve(expected * size_t(h.fields[c].length));
            break;
        }
    }
    BlockDecoder decoder(*table, previous);
    walkBlocks(
        h, blocks, [&](const BlockVisit& b) { decoder.visit(b); }, &table->warnings);
    decoder.finish();
    if (previous) {
        table->inheritValueCaches(*previous);
        if (decoder.sameNumbering())
            table->inheritArrangements(*previous, decoder.decodedRows(), decoder.changedColumns());
    }
    return table;
}

// The first bytes of a file: its whole header, and at least the bytes a stamp keeps.
QByteArray readHead(const TableFile& file, qint64 fileSize, const QString& path)
{
    QByteArray fixed(fixedHeaderSize, Qt::Uninitialized);
    if (fileSize < fixedHeaderSize)
        throwCorruptHeader(path);
    if (!file.readAt(0, fixed.data(), fixedHeaderSize))
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    const int claimed =
        claimedHeaderSize(reinterpret_cast<const uchar*>(fixed.constData()), fixed.size());
    const qint64 length =
        qMin(qMax<qint64>(qMax(fixedHeaderSize, stampHeadSize), claimed), fileSize);
    QByteArray head(qsizetype(length), Qt::Uninitialized);
    if (!file.readAt(0, head.data(), length))
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    return head;
}

std::unique_ptr<TableFile> openForReading(const QString& path)
{
    TableFile::OpenError error = TableFile::OpenError::None;
    auto file = TableFile::open(path, TableFile::Access::Read, &error);
    if (!file)
        throwOpenError(error, path);
    return file;
}

// Whether the file still begins with `head`: its change counters unchanged.
bool sameHead(const TableFile& file, const QByteArray& head)
{
    QByteArray now(head.size(), Qt::Uninitialized);
    return file.readAt(0, now.data(), now.size()) && now == head;
}

// The blocks of a file for a walk: a large unencrypted file is fingerprinted ahead, by two
// threads, when `printAhead`.
std::unique_ptr<BlockSource> blocksOf(const TableHeader& header, const TableFile& file,
                                      bool printAhead)
{
    if (printAhead && !header.isEncrypted() && header.fileSize >= printedFileSize)
        return std::make_unique<PrintedBlocks>(header, file);
    return std::make_unique<FileBlocks>(header, file);
}

// Whether the file's blocks, read again, still hold the records the table was decoded from,
// block for block in chain order (by their fingerprints).
bool sameRecords(const TableData& table, const TableFile& file)
{
    size_t at = 0;
    bool same = true;
    try {
        const auto blocks = blocksOf(table.header, file, true);
        walkBlocks(
            table.header, *blocks,
            [&](const BlockVisit& b) {
                const auto& decoded = table.decodedBlocks;
                same = same && at < decoded.size() && decoded[at].count == quint32(b.count);
                if (same) {
                    const BlockPrint* ahead = b.source->print(b.number);
                    same =
                        decoded[at].print ==
                        (ahead ? *ahead
                               : BlockPrint::of(b.block() + 6,
                                                size_t(b.count) * size_t(table.header.recordSize)));
                }
                ++at;
            },
            nullptr);
    } catch (const EDBEngineError&) {
        return false;
    }
    return same && at == table.decodedBlocks.size();
}

[[noreturn]] void throwBusy(const QString& path)
{
    throwFileError(dbierr::ReadError,
                   QStringLiteral("Table is busy: another program is writing it."), path);
}

FileStamp stampOf(const TableFile& file, const QString& path)
{
    const auto stamp = file.stamp();
    if (!stamp)
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    return *stamp;
}

// Reads with `read` until it gives what one version of the file holds: `read` returns nothing
// when the file changed meanwhile, and an error it raises counts only once the file stands
// still. A file that never stands still long enough is a clear error, never rows of two
// versions.
template <typename Read> auto readStill(const TableFile& file, const QString& path, Read read)
{
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        const FileStamp before = stampOf(file, path);
        awaitNextStampTick(before);
        try {
            if (auto result = read(before))
                return result;
        } catch (const EDBEngineError&) {
            if (stampOf(file, path) == before && !changedLately(before))
                throw;
        }
        if (clock.elapsed() > busyMs)
            throwBusy(path);
        QThread::msleep(qMin(attempt, 10));
    }
}

} // namespace

std::shared_ptr<TableData> TableReader::read(const QString& path, const TableData* previous,
                                             const FieldSet& fields)
{
    const auto file = openForReading(path);
    return readStill(*file, path, [&](const FileStamp& before) -> std::shared_ptr<TableData> {
        const QByteArray head = readHead(*file, before.size, path);
        const TableHeader header = parseHeader(reinterpret_cast<const uchar*>(head.constData()),
                                               head.size(), before.size, path, FileKind::Table);
        // Read again after a change, a large file is first fingerprinted block by block: most
        // of its blocks are then taken from the previous version unread. Read for the first
        // time, every block is, and the system may fetch them while the first are decoded.
        if (!previous)
            file->willReadWhole();
        const auto blocks = blocksOf(header, *file, previous != nullptr);
        auto table = decodeRecords(header, *blocks, previous, fields);
        // A write under way since before the read started does not move the stamp.
        if (stampOf(*file, path) != before || !sameHead(*file, head) ||
            (changedLately(before) && !sameRecords(*table, *file)) ||
            stampOf(*file, path) != before)
            return nullptr;
        table->stamp = before;
        table->head = head.left(stampHeadSize);
        return table;
    });
}

std::shared_ptr<TableData> TableReader::decode(const QByteArray& file, const QString& path,
                                               const FileStamp& stamp, const TableData* previous)
{
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    const TableHeader header = parseHeader(data, file.size(), file.size(), path, FileKind::Table);
    MemoryBlocks blocks(header, data);
    auto table = decodeRecords(header, blocks, previous, {});
    table->stamp = stamp;
    table->head = file.left(stampHeadSize);
    return table;
}

TableHeader TableReader::readHeader(const QString& path, FileKind kind)
{
    const auto file = openForReading(path);
    return *readStill(*file, path, [&](const FileStamp& before) -> std::optional<TableHeader> {
        const QByteArray head = readHead(*file, before.size, path);
        TableHeader header = parseHeader(reinterpret_cast<const uchar*>(head.constData()),
                                         head.size(), before.size, path, kind);
        if (stampOf(*file, path) != before)
            return std::nullopt;
        return header;
    });
}

} // namespace tfx::paradox
