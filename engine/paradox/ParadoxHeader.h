#pragma once

#include "ParadoxCipher.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxHeaderLayout.h"
#include "ParadoxTextCodec.h"

#include <QList>
#include <QString>

namespace tfx::paradox {

// What a file is expected to be, by its extension.
enum class FileKind
{
    Table,         // .DB (fileType 0 keyed, 2 unkeyed)
    PrimaryIndex,  // .PX (1)
    SecondaryData, // .Xnn (3, 5), .XGn (6, 8)
    SecondaryTree, // .Ynn (4), .YGn (7)
};

struct FieldInfo
{
    QString name; // empty in .PX/.Y files, which store no names
    PxType type = PxType::Alpha;
    int sizeByte = 0; // descriptor size byte (BCD: decimals)
    int offset = 0;   // within the record
    int length = 0;   // bytes in the record
};

// Bytes of the links and record offset at the start of every data block.
constexpr int blockHeaderSize = 6;

// The validated header of a Paradox file. Every number here has been checked against the file
// size and against the other numbers before use.
struct TableHeader
{
    QString path;
    qint64 fileSize = 0;
    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0;
    int blockSize = 0;
    quint32 numRecords = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
    int lastBlock = 0;
    int physicalBlocks = 0; // blocks that start in the file with their 6-byte header readable
    int modifiedFlags1 = 0;
    int modifiedFlags2 = 0;
    int indexFieldNumber = 0;
    int indexRoot = 0;
    int indexLevels = 0;
    int keyFields = 0;
    quint32 key = 0; // password checksum; 0 = not encrypted
    int keyOffset = 0;
    int sortOrder = 0;
    int changeCount1 = 0; // 0x2D
    int changeCount2 = 0; // 0x2E, the family stamp shared with .X and .VAL files
    bool writeProtected = false;
    int version = 0;
    quint32 autoInc = 0;
    bool longHeader = false;
    int codePage = 0;   // as stored at 0x6A (0 when absent)
    int indexFlags = 0; // 0x55: bit 0 case-insensitive, bit 4 descending, bit 5 unique
    QByteArray tableName;
    QByteArray sortOrderName;
    QByteArray indexName; // .XGn only
    QList<FieldInfo> fields;
    QList<int> fieldNumbers; // the u16 array after the names (version 4 and later)
    TextCodec codec;

    bool isEncrypted() const { return key != 0; }
    bool isKeyed() const { return fileType == fileTypeCode::keyedTable; }
    bool needsRebuild() const { return modifiedFlags1 != 0 || modifiedFlags2 != 0; }
    // Where block `blockNumber` (1-based) starts: right after the header, whatever its size.
    qint64 blockOffset(int blockNumber) const
    {
        return headerSize + qint64(blockNumber - 1) * blockSize;
    }
    // The bytes of block `blockNumber` the file holds: blockSize but in a last block the file
    // ends inside.
    int storedBytes(int blockNumber) const
    {
        return int(qBound(qint64(0), fileSize - blockOffset(blockNumber), qint64(blockSize)));
    }
    // The bytes of block `blockNumber` that can be decoded: the stored ones, of an encrypted
    // block only whole 256-byte chunks (the cipher moves bytes around inside a chunk).
    int readableBytes(int blockNumber) const
    {
        const int stored = storedBytes(blockNumber);
        return isEncrypted() ? stored / cipherChunkSize * cipherChunkSize : stored;
    }
    int maxRecordsPerBlock() const { return (blockSize - blockHeaderSize) / recordSize; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
};

// Parses and validates the header. `data` holds at least the first `available` bytes of a file
// of `fileSize` bytes; the header needs min(headerSize, fileSize) of them. Throws
// EDBEngineError "Corrupt table/index header." naming `path` on any inconsistency.
TableHeader parseHeader(const uchar* data, qsizetype available, qint64 fileSize,
                        const QString& path, FileKind expected);

// The header size a file claims (u16 at 0x02), for reading exactly the header first.
int claimedHeaderSize(const uchar* data, qsizetype available);

// Whether equal record bytes hold equal values in both tables: the same fields at the same
// places, in the same code page.
bool sameRecordLayout(const TableHeader& a, const TableHeader& b);

} // namespace tfx::paradox
