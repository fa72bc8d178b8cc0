#include "ParadoxTableReader.h"

#include "EDBEngineError.h"
#include "ParadoxBlockChain.h"
#include "ParadoxBlockDecoder.h"
#include "ParadoxErrors.h"
#include "ParadoxFileBlocks.h"
#include "ParadoxMemoryBlocks.h"
#include "ParadoxPrintedBlocks.h"
#include "ParadoxSideBySide.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <functional>

namespace tfx::paradox {

namespace {

// Below this a table is read in one pass: two threads would not pay for themselves.
constexpr qint64 twoThreadFileSize = 4 << 20;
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
    table->startColumns(size_t(qMin<qint64>(h.numRecords, capacity)), previous);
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

// The work of decoding one value of a field, in units of a number's: a text costs a lookup in
// its dictionary, a little more the longer it is; any other value a copy.
int decodingCost(const FieldInfo& field)
{
    const Storage storage = storageOf(field.type);
    return storage == Storage::Text || storage == Storage::Bytes ? 8 + field.length / 8 : 1;
}

// The fields of `wanted` (one flag per field, or empty for every field) in two groups of about
// equal work, for two threads. The second group is empty when there is one field.
std::pair<FieldSet, FieldSet> fieldsInTwo(const TableHeader& h, const FieldSet& wanted)
{
    std::vector<std::pair<int, int>> costs; // cost, field
    for (int c = 0; c < h.fields.size(); ++c) {
        if (wanted.empty() || wanted[size_t(c)])
            costs.emplace_back(decodingCost(h.fields[c]), c);
    }
    std::sort(costs.begin(), costs.end(), std::greater<>());
    std::pair<FieldSet, FieldSet> groups{FieldSet(size_t(h.fields.size()), false),
                                         FieldSet(size_t(h.fields.size()), false)};
    int work[2] = {0, 0};
    for (const auto& [cost, c] : costs) {
        const int group = work[1] < work[0] ? 1 : 0;
        (group == 0 ? groups.first : groups.second)[size_t(c)] = true;
        work[group] += cost;
    }
    return groups;
}

// Whether two walks of the chain met the same records, block for block.
bool sameBlocks(const std::vector<DecodedBlock>& a, const std::vector<DecodedBlock>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const DecodedBlock& x, const DecodedBlock& y) {
                          return x.print == y.print && x.firstRow == y.firstRow &&
                                 x.count == y.count;
                      });
}

// Decodes a large table read for the first time on two threads, each walking the chain for one
// group of its fields, so that the longest part of the read, a text column's lookups, has a
// core to itself. nullptr when the two walks met different records: the file changed meanwhile.
std::shared_ptr<TableData> decodeSideBySide(const TableHeader& header, const TableFile& file,
                                            const FieldSet& wanted)
{
    const FieldSet fields = fieldsOf(header, wanted);
    const std::pair<FieldSet, FieldSet> groups = fieldsInTwo(header, fields);
    const FieldSet& first = groups.first;
    const FieldSet& second = groups.second;
    if (std::find(second.cbegin(), second.cend(), true) == second.cend()) {
        FileBlocks blocks(header, file);
        return decodeRecords(header, blocks, nullptr, fields);
    }
    std::shared_ptr<TableData> table;
    std::shared_ptr<TableData> other;
    const auto decode = [&](const FieldSet& group) {
        FileBlocks blocks(header, file);
        return decodeRecords(header, blocks, nullptr, group);
    };
    runSideBySide([&] { other = decode(second); }, [&] { table = decode(first); });
    if (!sameBlocks(table->decodedBlocks, other->decodedBlocks))
        return nullptr;
    for (size_t c = 0; c < second.size(); ++c) {
        if (second[c])
            table->columns[c] = std::move(other->columns[c]);
    }
    table->decodedFields = fields;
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
    if (printAhead && !header.isEncrypted() && header.fileSize >= twoThreadFileSize)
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
// versions. A write that moved the stamp a moment before a read starts may go on during it,
// however long the read then takes: whether the file changed a moment ago is asked as the read
// starts, not once it is done.
template <typename Read> auto readStill(const TableFile& file, const QString& path, Read read)
{
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 1;; ++attempt) {
        const FileStamp before = stampOf(file, path);
        awaitNextStampTick(before);
        const bool unsettled = changedLately(before);
        try {
            if (auto result = read(before))
                return result;
        } catch (const EDBEngineError&) {
            if (stampOf(file, path) == before && !unsettled && !changedLately(before))
                throw;
        }
        if (clock.elapsed() > busyMs)
            throwBusy(path);
        QThread::msleep(qMin(attempt, 10));
    }
}

} // namespace

qint64 TableReader::decodingWork(const TableHeader& header, const FieldSet& fields)
{
    // Reading the file costs about a number for every 16 bytes.
    const FieldSet wanted = fieldsOf(header, fields);
    qint64 perRecord = header.recordSize / 16;
    for (int c = 0; c < header.fields.size(); ++c) {
        if (wanted.empty() || wanted[size_t(c)])
            perRecord += decodingCost(header.fields[c]);
    }
    return perRecord * header.numRecords;
}

std::shared_ptr<TableData> TableReader::read(const QString& path, const TableData* previous,
                                             const FieldSet& fields, bool twoThreads)
{
    const auto file = openForReading(path);
    return readStill(*file, path, [&](const FileStamp& before) -> std::shared_ptr<TableData> {
        const bool unsettled = changedLately(before);
        const QByteArray head = readHead(*file, before.size, path);
        const TableHeader header = parseHeader(reinterpret_cast<const uchar*>(head.constData()),
                                               head.size(), before.size, path, FileKind::Table);
        // Read again after a change, a large file is first fingerprinted block by block: most
        // of its blocks are then taken from the previous version unread. Read for the first
        // time, every block is, a large file's fields by two threads, and the system may fetch
        // the blocks while the first are decoded.
        if (!previous)
            file->willReadWhole();
        std::shared_ptr<TableData> table;
        if (!previous && twoThreads && header.fileSize >= twoThreadFileSize) {
            table = decodeSideBySide(header, *file, fields);
            if (!table)
                return nullptr;
        } else {
            const auto blocks = blocksOf(header, *file, previous != nullptr);
            table = decodeRecords(header, *blocks, previous, fields);
        }
        // A write under way since before the read started does not move the stamp.
        if (stampOf(*file, path) != before || !sameHead(*file, head) ||
            ((unsettled || changedLately(before)) && !sameRecords(*table, *file)) ||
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
