/*
 * Collects encoded rows in memory and writes a whole table family: the .DB data file, a .PX
 * primary index when keyed, and an .XGn/.YGn pair for each named secondary index. The constructor
 * checks the key fields, the block sizes and the password length. addSecondaryIndex checks each
 * index definition, and appendRow encodes each row into m_records, taking the bytes back out if it
 * fails. write calls sortedRecords once, which sorts by key, rejects duplicate keys and splits the
 * rows into blocks. Every file is then built from that one SortedRecords through a
 * ParadoxHeaderPlan and a ParadoxBlockChainWriter. Each file goes through its own QSaveFile and
 * appears only on commit.
 */
#include "ParadoxTableWriter.h"

#include "Exception.h"
#include "ParadoxBlockChainWriter.h"
#include "ParadoxCipher.h"
#include "ParadoxHeaderBuilder.h"
#include "ParadoxIndexTree.h"
#include "Windows1252.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace tfx::paradox {

namespace {

// The largest block number a 16-bit header field can hold.
constexpr int maxBlocks = 65535;
// Index entries and the hint of secondary index records name blocks with a Short.
constexpr int maxIndexedBlocks = 32767;
// Written into the .DB and .XGn headers.
constexpr quint8 familyStamp = 0x82;

// Sizes are given in KiB and must be a power of two from 1 to 32.
bool isValidBlockSize(int kib)
{
    return kib == 1 || kib == 2 || kib == 4 || kib == 8 || kib == 16 || kib == 32;
}

// Upper-case letter of a Windows-1252 byte, for ordering case-insensitive index keys.
uchar windows1252UpperCase(uchar byte)
{
    // ASCII letters move down by 0x20.
    if (byte >= 'a' && byte <= 'z')
        return uchar(byte - 0x20);
    if (byte == 0x9A || byte == 0x9C || byte == 0x9E) // š œ ž
        return uchar(byte - 0x10);
    if (byte == 0xFF) // ÿ
        return 0x9F;
    // The accented letters from 0xE0 up move down by 0x20 to their capitals, all except the
    // division sign at 0xF7. 0xFF was handled above.
    if (byte >= 0xE0 && byte != 0xF7)
        return uchar(byte - 0x20);
    return byte;
}

// Blob types and Bytes can be neither table key fields nor indexed fields.
bool canBeKey(PxType type)
{
    return !isBlobType(type) && type != PxType::Bytes;
}

// Names stored in headers are encoded as Windows-1252 whatever the table's code page, and a name
// that cannot be encoded throws.
QByteArray latin1Name(const QString& name)
{
    const auto bytes = toWindows1252(name);
    if (!bytes || bytes->contains('\0'))
        throw Exception(QStringLiteral("'%1' is not Windows-1252 text").arg(name));
    return *bytes;
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so an exception
// before commit leaves any existing file as it was.
void openForWriting(QSaveFile& file)
{
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Cannot create %1: %2").arg(file.fileName(), file.errorString()));
}

void writeHeader(QSaveFile& file, const ParadoxHeaderPlan& plan)
{
    const QByteArray header = ParadoxHeaderBuilder(plan).bytes();
    if (file.write(header) != header.size())
        throw Exception(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void commit(QSaveFile& file)
{
    if (!file.commit())
        throw Exception(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

struct ParadoxTableWriter::SortedRecords
{
    QByteArray bytes; // rowCount × recordSize, in key order for keyed tables
    int recordsPerBlock = 0;
    QList<int> blocks; // records per data block
};

// The encoder is built first and has already validated the field list when this body runs.
ParadoxTableWriter::ParadoxTableWriter(QList<ParadoxFieldDef> fields, int keyFieldCount,
                                       ParadoxWriterOptions options)
    : m_encoder(std::move(fields), options.version, options.codePage), m_keyFields(keyFieldCount),
      m_options(std::move(options))
{
    const auto& defs = m_encoder.fields();
    if (m_keyFields < 0 || m_keyFields > defs.size())
        throw Exception(QStringLiteral("%1 key fields for a table of %2 fields")
                            .arg(m_keyFields)
                            .arg(defs.size()));
    // The key is always the first keyFieldCount fields.
    for (int i = 0; i < m_keyFields; ++i) {
        if (!canBeKey(defs[i].type))
            throw Exception(QStringLiteral("Field '%1' cannot be part of a key").arg(defs[i].name));
    }
    if (!isValidBlockSize(m_options.blockSizeKiB))
        throw Exception(QStringLiteral("Block size %1 KiB is not one of 1, 2, 4, 8, 16, 32")
                            .arg(m_options.blockSizeKiB));
    // An index block size of 0 means the same size as the data blocks.
    if (m_options.indexBlockSizeKiB == 0)
        m_options.indexBlockSizeKiB = m_options.blockSizeKiB;
    if (!isValidBlockSize(m_options.indexBlockSizeKiB))
        throw Exception(QStringLiteral("Index block size %1 KiB is not one of 1, 2, 4, 8, 16, 32")
                            .arg(m_options.indexBlockSizeKiB));
    if (m_options.password.size() > 255)
        throw Exception(QStringLiteral("A password has at most 255 characters"));
    // Block capacity is checked now rather than at the first row.
    ParadoxBlockChainWriter(m_options.blockSizeKiB * 1024, m_encoder.recordSize(), 0);
}

void ParadoxTableWriter::addSecondaryIndex(const ParadoxSecondaryIndexDef& index)
{
    if (m_keyFields == 0)
        throw Exception(
            QStringLiteral("Index '%1': only a keyed table has secondary indexes").arg(index.name));
    if (m_options.version < ParadoxFileVersion::Paradox5Early)
        throw Exception(
            QStringLiteral("Index '%1': named indexes need file version 5 or 7").arg(index.name));
    // The case-insensitive ordering uses windows1252UpperCase, which is only right for that code
    // page.
    if (index.caseInsensitive && m_options.codePage != 1252)
        throw Exception(QStringLiteral("Index '%1': case-insensitive indexes are ordered by "
                                       "Windows-1252 letters only")
                            .arg(index.name));
    if (m_indexes.size() >= 10)
        throw Exception(QStringLiteral("A table has at most 10 named indexes"));
    if (index.name.isEmpty() || index.name.size() > 25)
        throw Exception(
            QStringLiteral("Index name '%1' must have 1 to 25 characters").arg(index.name));
    // Called only so that it throws. The encoded name is not kept here.
    latin1Name(index.name);
    for (const ParadoxSecondaryIndexDef& other : m_indexes) {
        // Index names must be unique whatever their letter case.
        if (other.name.compare(index.name, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Index name '%1' appears twice").arg(index.name));
    }
    if (index.fieldNames.isEmpty())
        throw Exception(QStringLiteral("Index '%1' names no field").arg(index.name));
    QList<int> seen;
    for (const QString& name : index.fieldNames) {
        // Looked up case-insensitively. The same field named twice in one index is refused.
        const int f = m_encoder.indexOf(name);
        if (f < 0)
            throw Exception(QStringLiteral("Index '%1': no field '%2'").arg(index.name, name));
        if (seen.contains(f))
            throw Exception(QStringLiteral("Index '%1' names '%2' twice").arg(index.name, name));
        if (!canBeKey(m_encoder.fields()[f].type))
            throw Exception(
                QStringLiteral("Index '%1': field '%2' cannot be indexed").arg(index.name, name));
        seen.append(f);
    }
    m_indexes.append(index);
}

void ParadoxTableWriter::appendRow(const QVariantList& values)
{
    const int size = m_encoder.recordSize();
    const qsizetype at = m_records.size();
    // The buffer grows by one record, and a failing row shrinks it back, so neither m_records nor
    // m_rows keeps a trace of it.
    m_records.resize(at + size);
    try {
        m_encoder.encode(values, reinterpret_cast<uchar*>(m_records.data() + at), m_rows,
                         m_autoInc);
    } catch (...) {
        m_records.resize(at);
        throw;
    }
    ++m_rows;
}

quint32 ParadoxTableWriter::indexKey() const
{
    // Index files share the password checksum only when encryptIndexFiles is set. Otherwise they
    // are given 0.
    return m_options.encryptIndexFiles ? passwordChecksum(m_options.password) : 0;
}

ParadoxTableWriter::SortedRecords ParadoxTableWriter::sortedRecords() const
{
    SortedRecords out;
    const int size = m_encoder.recordSize();
    // Each block starts with a 6-byte header. At 2 KiB with 30-byte records, (2048-6)/30 gives 68
    // records per block.
    out.recordsPerBlock = (m_options.blockSizeKiB * 1024 - 6) / size;
    out.bytes = m_records;
    if (m_keyFields > 0) {
        // The key runs from byte 0 to the end of the last key field. With lengths 4 and 10 at
        // offsets 0 and 4, that is 14 bytes.
        const int keyLength =
            m_encoder.fieldOffset(m_keyFields - 1) + m_encoder.fieldLength(m_keyFields - 1);
        const char* base = m_records.constData();
        auto keyOf = [&](qint64 row) { return base + row * size; };
        bool sorted = true;
        // Strictly increasing keys show the rows are already sorted and distinct, so the sort and
        // the copy are skipped.
        for (qint64 i = 1; i < m_rows && sorted; ++i)
            sorted = std::memcmp(keyOf(i - 1), keyOf(i), size_t(keyLength)) < 0;
        if (!sorted) {
            std::vector<qint64> order(static_cast<size_t>(m_rows));
            std::iota(order.begin(), order.end(), 0);
            // The order is bytewise memcmp over the key bytes, and rows with equal keys keep their
            // input order.
            std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
                return std::memcmp(keyOf(a), keyOf(b), size_t(keyLength)) < 0;
            });
            QByteArray sortedBytes(m_records.size(), Qt::Uninitialized);
            for (qint64 i = 0; i < m_rows; ++i)
                std::memcpy(sortedBytes.data() + i * size, keyOf(order[size_t(i)]), size_t(size));
            out.bytes = sortedBytes;
        }
        const char* s = out.bytes.constData();
        // After sorting, equal keys sit next to each other, so one pass over neighbours finds any
        // duplicate.
        for (qint64 i = 1; i < m_rows; ++i) {
            if (std::memcmp(s + (i - 1) * size, s + i * size, size_t(keyLength)) == 0)
                throw Exception(QStringLiteral("Key violation: two rows have the same key"));
        }
    }
    // The list holds the record count of each data block, as the block chain writer lays them out.
    out.blocks = ParadoxBlockChainWriter(m_options.blockSizeKiB * 1024, size, 0).fullBlocks(m_rows);
    const int limit = m_keyFields > 0 ? maxIndexedBlocks : maxBlocks;
    if (out.blocks.size() > limit)
        throw Exception(QStringLiteral("%1 rows need %2 blocks of %3 KiB; a table has at most %4. "
                                       "Choose larger blocks")
                            .arg(m_rows)
                            .arg(out.blocks.size())
                            .arg(m_options.blockSizeKiB)
                            .arg(limit));
    // The header stores the record count in 32 bits.
    if (m_rows > qint64(0xFFFFFFFFu))
        throw Exception(QStringLiteral("Too many rows"));
    return out;
}

QStringList ParadoxTableWriter::write(const QString& directory, const QString& tableName) const
{
    if (!QFileInfo(directory).isDir())
        throw Exception(QStringLiteral("%1 is not a folder").arg(directory));
    // Separators are refused, so the table name cannot lead out of the folder.
    if (tableName.isEmpty() || tableName.contains(QLatin1Char('/')) ||
        tableName.contains(QLatin1Char('\\')))
        throw Exception(QStringLiteral("'%1' is not a table name").arg(tableName));
    const QString basePath = QDir(directory).filePath(tableName);
    QString headerBase = tableName;
    QString headerName = tableName + QStringLiteral(".DB");
    // headerTableName changes only the names stored in the headers. "SALES.DB" gives "SALES.PX"
    // and "SALES.XG0" in them, while the files on disk keep tableName.
    if (!m_options.headerTableName.isEmpty()) {
        headerName = m_options.headerTableName;
        headerBase = QFileInfo(headerName).completeBaseName();
    }

    // Computed once, before any file is created, so sort, key and block-limit errors leave the
    // folder untouched. A later failure leaves any files already committed in place.
    const SortedRecords records = sortedRecords();
    QStringList written;
    written << writeData(basePath + QStringLiteral(".DB"), headerName, records);
    if (m_keyFields > 0)
        written << writePrimaryIndex(basePath + QStringLiteral(".PX"),
                                     headerBase + QStringLiteral(".PX"), records);
    for (int i = 0; i < m_indexes.size(); ++i)
        written << writeSecondaryIndex(basePath, headerBase, i, records);
    return written;
}

QString ParadoxTableWriter::writeData(const QString& path, const QString& headerName,
                                      const SortedRecords& records) const
{
    const auto& defs = m_encoder.fields();
    // The .DB always takes the password checksum, while the index files take indexKey().
    const quint32 key = passwordChecksum(m_options.password);
    ParadoxHeaderPlan plan;
    plan.fileType = m_keyFields > 0 ? ParadoxFileType::KeyedTable : ParadoxFileType::UnkeyedTable;
    plan.version = m_options.version;
    plan.sortOrder = m_options.sortOrder;
    plan.codePage = m_options.codePage;
    plan.compact = m_options.compactHeaders;
    plan.recordSize = m_encoder.recordSize();
    plan.blockSizeKiB = m_options.blockSizeKiB;
    plan.numRecords = quint32(m_rows);
    plan.fileBlocks = quint16(records.blocks.size());
    // Blocks are written in sequence, so the chain runs from block 1 to block N. Both are 0 when
    // there are no rows.
    plan.firstBlock = records.blocks.isEmpty() ? 0 : 1;
    plan.lastBlock = quint16(records.blocks.size());
    plan.keyFields = m_keyFields;
    plan.fields = defs;
    for (int i = 0; i < defs.size(); ++i) {
        plan.fieldNames.append(m_encoder.encodedName(i));
        // Field numbers in the header are 1-based.
        plan.fieldNumbers.append(quint16(i + 1));
    }
    plan.tableName = latin1Name(headerName);
    plan.passwordChecksum = key;
    plan.autoInc = m_autoInc;
    const QDateTime when =
        m_options.updateTime.isValid() ? m_options.updateTime : QDateTime::currentDateTime();
    plan.updateTime = quint32(when.toSecsSinceEpoch());
    plan.changeCount = 1;
    plan.familyStamp = familyStamp;

    QSaveFile file(path);
    openForWriting(file);
    writeHeader(file, plan);
    ParadoxBlockChainWriter(m_options.blockSizeKiB * 1024, m_encoder.recordSize(), key)
        .write(file, reinterpret_cast<const uchar*>(records.bytes.constData()), records.blocks,
               m_options.cutLastBlock);
    commit(file);
    return path;
}

QString ParadoxTableWriter::writePrimaryIndex(const QString& path, const QString& headerName,
                                              const SortedRecords& records) const
{
    const int size = m_encoder.recordSize();
    const int keyLength =
        m_encoder.fieldOffset(m_keyFields - 1) + m_encoder.fieldLength(m_keyFields - 1);
    const int indexBlockSize = m_options.indexBlockSizeKiB * 1024;
    ParadoxIndexTree tree(keyLength, indexBlockSize);
    const auto* data = reinterpret_cast<const uchar*>(records.bytes.constData());
    // Each data block gets one leaf entry: its first record, its 1-based number and its record
    // count. With 68 records per block, block 3's entry starts at record 136.
    for (int b = 0; b < records.blocks.size(); ++b)
        tree.addLeafEntry(data + qsizetype(b) * records.recordsPerBlock * size, b + 1,
                          records.blocks[b]);
    tree.build();

    ParadoxHeaderPlan plan;
    plan.fileType = ParadoxFileType::PrimaryIndex;
    plan.version = m_options.version;
    plan.sortOrder = m_options.sortOrder;
    plan.codePage = m_options.codePage;
    plan.compact = m_options.compactHeaders;
    plan.recordSize = tree.recordSize();
    plan.blockSizeKiB = m_options.indexBlockSizeKiB;
    plan.numRecords = tree.entryCount();
    plan.fileBlocks = quint16(tree.blockCount());
    plan.firstBlock = tree.blockCount() ? 1 : 0;
    plan.lastBlock = quint16(tree.blockCount());
    // The root is block 1 whenever the tree has any block.
    plan.indexRoot = tree.blockCount() ? 1 : 0;
    plan.indexLevels = quint8(tree.levels());
    // The .PX header describes only the key fields.
    plan.fields = m_encoder.fields().mid(0, m_keyFields);
    plan.tableName = latin1Name(headerName);
    plan.passwordChecksum = indexKey();

    QSaveFile file(path);
    openForWriting(file);
    writeHeader(file, plan);
    ParadoxBlockChainWriter(indexBlockSize, tree.recordSize(), indexKey())
        .write(file, reinterpret_cast<const uchar*>(tree.records().constData()),
               tree.recordsPerBlock());
    commit(file);
    return path;
}

QStringList ParadoxTableWriter::writeSecondaryIndex(const QString& basePath,
                                                    const QString& headerBase, int number,
                                                    const SortedRecords& records) const
{
    const ParadoxSecondaryIndexDef& index = m_indexes[number];
    const auto& defs = m_encoder.fields();
    QList<int> indexed;
    for (const QString& name : index.fieldNames)
        indexed.append(m_encoder.indexOf(name));
    // m is the number of indexed fields. Their bytes come first in each index record.
    const int m = int(indexed.size());
    const int size = m_encoder.recordSize();
    const int keyLength =
        m_encoder.fieldOffset(m_keyFields - 1) + m_encoder.fieldLength(m_keyFields - 1);

    // Index record: the indexed fields, the table key, then the .DB block as a hint.
    QList<ParadoxFieldDef> fields;
    QList<QByteArray> names;
    QList<quint16> numbers;
    // Offsets here are within the index record, not the table record. The case-insensitive
    // comparison uses them.
    QList<QPair<int, int>> segments; // offset and length of each indexed field in the record
    int xSize = 0;
    for (int f : indexed) {
        fields.append(defs[f]);
        names.append(m_encoder.encodedName(f));
        numbers.append(quint16(f + 1));
        segments.append({xSize, m_encoder.fieldLength(f)});
        xSize += m_encoder.fieldLength(f);
    }
    // Indexed fields carry their table field numbers. The key fields and Blk Num are numbered from
    // m+1 on.
    for (int k = 0; k < m_keyFields; ++k) {
        fields.append(defs[k]);
        names.append(m_encoder.encodedName(k));
        numbers.append(quint16(m + k + 1));
    }
    fields.append({QStringLiteral("Blk Num"), PxType::Short, 2});
    names.append(QByteArrayLiteral("Blk Num"));
    numbers.append(quint16(m + m_keyFields + 1));
    // The ordering covers the indexed bytes plus the table key. The 2-byte Blk Num hint follows it
    // and takes no part in the ordering.
    const int sortLength = xSize + keyLength;
    xSize = sortLength + 2;

    const qint64 rows = m_rows;
    QByteArray unsorted(qsizetype(rows) * xSize, Qt::Uninitialized);
    const char* db = records.bytes.constData();
    for (qint64 i = 0; i < rows; ++i) {
        char* x = unsorted.data() + i * xSize;
        const char* r = db + i * size;
        int at = 0;
        for (int f : indexed) {
            std::memcpy(x + at, r + m_encoder.fieldOffset(f), size_t(m_encoder.fieldLength(f)));
            at += m_encoder.fieldLength(f);
        }
        std::memcpy(x + at, r, size_t(keyLength));
        // records.bytes is in data-file order and filled block by block. With 68 records per
        // block, row 136 lies in block 3.
        encodeInteger(reinterpret_cast<uchar*>(x + sortLength), 2, i / records.recordsPerBlock + 1);
    }

    std::vector<qint64> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    const char* u = unsorted.constData();
    // When case-insensitive, the Alpha segments are first compared upper-cased, and the other
    // segments are skipped. Ties fall through to a plain memcmp of every sorted byte.
    auto less = [&](qint64 a, qint64 b) {
        const auto* pa = reinterpret_cast<const uchar*>(u + a * xSize);
        const auto* pb = reinterpret_cast<const uchar*>(u + b * xSize);
        if (index.caseInsensitive) {
            for (int s = 0; s < m; ++s) {
                if (defs[indexed[s]].type != PxType::Alpha)
                    continue;
                for (int j = segments[s].first; j < segments[s].first + segments[s].second; ++j) {
                    const uchar ca = windows1252UpperCase(pa[j]);
                    const uchar cb = windows1252UpperCase(pb[j]);
                    if (ca != cb)
                        return ca < cb;
                }
            }
        }
        return std::memcmp(pa, pb, size_t(sortLength)) < 0;
    };
    // The table key is part of the compared bytes and keys are unique, so no two records compare
    // equal and an unstable sort still gives one order.
    std::sort(order.begin(), order.end(), less);
    QByteArray xRecords(unsorted.size(), Qt::Uninitialized);
    for (qint64 i = 0; i < rows; ++i)
        std::memcpy(xRecords.data() + i * xSize, u + order[size_t(i)] * xSize, size_t(xSize));

    // Index number 0 gives the files .XG0 and .YG0.
    const QString suffix = QStringLiteral("G%1").arg(number);
    const quint32 key = indexKey();
    const int blockSize = m_options.blockSizeKiB * 1024;
    ParadoxBlockChainWriter xWriter(blockSize, xSize, key);
    // Index data records use the data block size, not the index block size, and their block count
    // faces the same Short limit.
    const QList<int> xBlocks = xWriter.fullBlocks(rows);
    if (xBlocks.size() > maxIndexedBlocks)
        throw Exception(QStringLiteral("Index '%1' needs more than %2 blocks")
                            .arg(index.name)
                            .arg(maxIndexedBlocks));

    ParadoxHeaderPlan x;
    x.fileType = ParadoxFileType::SecondaryData;
    x.version = m_options.version;
    x.sortOrder = m_options.sortOrder;
    x.codePage = m_options.codePage;
    x.compact = m_options.compactHeaders;
    x.recordSize = xSize;
    x.blockSizeKiB = m_options.blockSizeKiB;
    x.numRecords = quint32(rows);
    x.fileBlocks = quint16(xBlocks.size());
    x.firstBlock = xBlocks.isEmpty() ? 0 : 1;
    x.lastBlock = quint16(xBlocks.size());
    // The 1-based table number of the first indexed field.
    x.indexFieldNumber = quint8(indexed.first() + 1);
    // The .XGn key spans the indexed fields and the table key fields, not Blk Num.
    x.keyFields = m + m_keyFields;
    x.fields = fields;
    x.fieldNames = names;
    x.fieldNumbers = numbers;
    x.tableName = latin1Name(headerBase + QStringLiteral(".X") + suffix);
    x.indexName = latin1Name(index.name);
    x.passwordChecksum = key;
    const QDateTime when =
        m_options.updateTime.isValid() ? m_options.updateTime : QDateTime::currentDateTime();
    x.updateTime = quint32(when.toSecsSinceEpoch());
    x.changeCount = 1;
    x.familyStamp = familyStamp;
    x.indexFlags = index.caseInsensitive ? 0x01 : 0x00;

    const QString xPath = basePath + QStringLiteral(".X") + suffix;
    {
        QSaveFile file(xPath);
        openForWriting(file);
        writeHeader(file, x);
        xWriter.write(file, reinterpret_cast<const uchar*>(xRecords.constData()), xBlocks);
        commit(file);
    }

    const int indexBlockSize = m_options.indexBlockSizeKiB * 1024;
    // The .YGn tree is keyed on sortLength bytes and has one leaf entry per .XGn block, taken from
    // its first record.
    ParadoxIndexTree tree(sortLength, indexBlockSize);
    const auto* xr = reinterpret_cast<const uchar*>(xRecords.constData());
    for (int b = 0; b < xBlocks.size(); ++b)
        tree.addLeafEntry(xr + qsizetype(b) * xWriter.recordsPerBlock() * xSize, b + 1, xBlocks[b]);
    tree.build();

    ParadoxHeaderPlan y;
    y.fileType = ParadoxFileType::SecondaryTree;
    y.version = m_options.version;
    y.sortOrder = m_options.sortOrder;
    y.codePage = m_options.codePage;
    y.compact = m_options.compactHeaders;
    y.recordSize = tree.recordSize();
    y.blockSizeKiB = m_options.indexBlockSizeKiB;
    y.numRecords = tree.entryCount();
    y.fileBlocks = quint16(tree.blockCount());
    y.firstBlock = tree.blockCount() ? 1 : 0;
    y.lastBlock = quint16(tree.blockCount());
    y.indexRoot = tree.blockCount() ? 1 : 0;
    y.indexLevels = quint8(tree.levels());
    // The .YGn header lists the indexed and key fields without Blk Num.
    y.fields = fields.mid(0, m + m_keyFields);
    y.tableName = latin1Name(headerBase + QStringLiteral(".Y") + suffix);
    y.passwordChecksum = key;

    const QString yPath = basePath + QStringLiteral(".Y") + suffix;
    QSaveFile file(yPath);
    openForWriting(file);
    writeHeader(file, y);
    ParadoxBlockChainWriter(indexBlockSize, tree.recordSize(), key)
        .write(file, reinterpret_cast<const uchar*>(tree.records().constData()),
               tree.recordsPerBlock());
    commit(file);
    return {xPath, yPath};
}

} // namespace tfx::paradox
