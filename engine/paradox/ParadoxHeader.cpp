/*
 * Parses a Paradox file's header from a byte buffer into a TableHeader and checks each number
 * against the file size and the other numbers, throwing the corrupt-header error on the first
 * inconsistency. The fixed part is read first, then the long header of data-like files from
 * version 5, then the block count, the field descriptors, the table name and, for data-like files,
 * the field names and trailing strings. The final test compares where parsing ended with the
 * header's own used-bytes field. claimedHeaderSize lets a caller learn how many bytes to read
 * before calling parseHeader; sameRecordLayout and fieldIndex work on parsed headers.
 */
#include "ParadoxHeader.h"

#include "ParadoxErrors.h"

#include <QSet>
#include <cstring>

namespace tfx::paradox {

namespace {

// Reading the u16 as signed turns a count above 0x7FFF negative, so the range checks on numFields
// and keyFields reject it.
qint16 i16(const uchar* p)
{
    return qint16(headerU16(p));
}

// SecondaryData is every data-like type except the two table types, which leaves types 3, 5, 6 and
// 8.
bool typeFitsKind(int fileType, FileKind kind)
{
    switch (kind) {
    case FileKind::Table:
        return fileType == fileTypeCode::keyedTable || fileType == fileTypeCode::unkeyedTable;
    case FileKind::PrimaryIndex:
        return fileType == fileTypeCode::primaryIndex;
    case FileKind::SecondaryData:
        return isDataLike(fileType) && !typeFitsKind(fileType, FileKind::Table);
    case FileKind::SecondaryTree:
        return fileType == fileTypeCode::secondaryTree || fileType == fileTypeCode::namedTree;
    }
    return false;
}

// Reads NUL-terminated strings inside [pos, end) of the header, failing on a missing NUL.
class StringReader
{
public:
    StringReader(const uchar* data, int pos, int end, const QString& path)
        : m_data(data), m_pos(pos), m_end(end), m_path(path)
    {}

    // Each call consumes one string and its NUL. For bytes "AB\0C\0" from m_pos 0, the first call
    // returns "AB" and leaves m_pos at 3. A string that reaches m_end without a NUL fails.
    QByteArray next()
    {
        if (m_pos >= m_end)
            throwCorruptHeader(m_path);
        const void* nul = std::memchr(m_data + m_pos, 0, size_t(m_end - m_pos));
        if (!nul)
            throwCorruptHeader(m_path);
        const int len = int(static_cast<const uchar*>(nul) - (m_data + m_pos));
        QByteArray s(reinterpret_cast<const char*>(m_data + m_pos), len);
        m_pos += len + 1;
        return s;
    }

    int pos() const { return m_pos; }

private:
    const uchar* m_data;
    int m_pos;
    int m_end;
    const QString& m_path;
};

} // namespace

// Linear scan; the first case-insensitive match wins.
int TableHeader::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Names are compared case-sensitively and position by position, so the same fields in another
// order do not count as the same layout.
bool sameRecordLayout(const TableHeader& a, const TableHeader& b)
{
    if (a.recordSize != b.recordSize || a.codePage != b.codePage ||
        a.fields.size() != b.fields.size())
        return false;
    for (int i = 0; i < a.fields.size(); ++i) {
        const FieldInfo& x = a.fields[i];
        const FieldInfo& y = b.fields[i];
        if (x.name != y.name || x.type != y.type || x.sizeByte != y.sizeByte ||
            x.offset != y.offset || x.length != y.length)
            return false;
    }
    return true;
}

// The size field sits at bytes 2–3, so with fewer than 4 bytes the function returns 0 and reads
// nothing.
int claimedHeaderSize(const uchar* data, qsizetype available)
{
    return available >= 4 ? headerU16(data + headerOffset::headerSize) : 0;
}

TableHeader parseHeader(const uchar* data, qsizetype available, qint64 fileSize,
                        const QString& path, FileKind expected)
{
    auto fail = [&]() { throwCorruptHeader(path); };
    // Every fixed offset read below lies within the first fixedHeaderSize bytes, so this check
    // must come first.
    if (fileSize < fixedHeaderSize || available < fixedHeaderSize)
        fail();

    TableHeader h;
    h.path = path;
    h.fileSize = fileSize;
    h.recordSize = headerU16(data + headerOffset::recordSize);
    h.headerSize = headerU16(data + headerOffset::headerSize);
    h.fileType = data[headerOffset::fileType];
    const int blockSizeCode = data[headerOffset::blockSizeCode];
    h.numRecords = headerU32(data + headerOffset::numRecords);
    h.fileBlocks = headerU16(data + headerOffset::fileBlocks);
    h.firstBlock = headerU16(data + headerOffset::firstBlock);
    h.lastBlock = headerU16(data + headerOffset::lastBlock);
    h.modifiedFlags1 = data[headerOffset::modifiedFlags1];
    h.indexFieldNumber = data[headerOffset::indexFieldNumber];
    h.indexRoot = headerU16(data + headerOffset::indexRoot);
    h.indexLevels = data[headerOffset::indexLevels];
    const int numFields = i16(data + headerOffset::numFields);
    h.keyFields = i16(data + headerOffset::keyFields);
    const quint32 encryption1 = headerU32(data + headerOffset::encryption1);
    h.sortOrder = data[headerOffset::sortOrder];
    h.modifiedFlags2 = data[headerOffset::modifiedFlags2];
    h.changeCount1 = data[headerOffset::changeCount1];
    h.changeCount2 = data[headerOffset::changeCount2];
    h.writeProtected = data[headerOffset::writeProtected] != 0;
    h.version = data[headerOffset::fileVersion];
    h.autoInc = headerU32(data + headerOffset::autoInc);
    const int usedHeaderBytes = headerU16(data + headerOffset::usedHeaderBytes);
    h.indexFlags = data[headerOffset::indexFlags];

    if (!typeFitsKind(h.fileType, expected))
        fail();
    if (h.version < 3 || h.version > 12)
        fail();
    if (blockSizeCode < 1 || blockSizeCode > 32)
        fail();
    // For example, a code of 4 gives blocks of 4096 bytes.
    h.blockSize = blockSizeCode * 1024;
    // Bounding headerSize by `available` keeps every later read up to `limit` inside `data`.
    if (h.headerSize < fixedHeaderSize || h.headerSize > fileSize || h.headerSize > available)
        fail();
    if (h.firstBlock > h.fileBlocks || h.lastBlock > h.fileBlocks)
        fail();
    // Either both ends of the block chain are set or neither is.
    if ((h.firstBlock == 0) != (h.lastBlock == 0))
        fail();
    if (numFields < 1 || numFields > 255)
        fail();
    if (h.keyFields < 0 || h.keyFields > numFields)
        fail();

    const bool dataLike = isDataLike(h.fileType);
    // Only files that have a long header may move the key to encryption2 or carry a code page; for
    // all others the code page stays 0.
    h.longHeader = h.version >= 5 && dataLike;
    h.key = encryption1;
    h.keyOffset = headerOffset::encryption1;
    if (h.longHeader) {
        if (h.headerSize < longHeaderSize)
            fail();
        if (encryption1 == longHeaderKeyMarker) {
            h.key = headerU32(data + headerOffset::encryption2);
            h.keyOffset = headerOffset::encryption2;
        }
        h.codePage = headerU16(data + headerOffset::codePage);
    }

    // The blocks follow the header, whatever its size. The file may end inside the last one:
    // that block counts when its own header can be read; whether its records are all there
    // is for the walk to tell.
    const qint64 wholeBlocks = (fileSize - h.headerSize) / h.blockSize;
    if (wholeBlocks > 0xFFFF)
        fail(); // block numbers are 16-bit
    h.physicalBlocks = int(wholeBlocks);
    // The `< 0xFFFF` guard keeps the incremented count a valid 16-bit block number.
    if (h.physicalBlocks < 0xFFFF && h.readableBytes(h.physicalBlocks + 1) >= blockHeaderSize)
        ++h.physicalBlocks;
    if (h.fileBlocks > h.physicalBlocks)
        fail(); // the file claims blocks it does not have

    // Descriptors, then the variable part; all of it inside the header.
    const int base = descriptorsOffset(h.longHeader);
    const int nameBuffer = tableNameBufferSize(h.version);
    const int limit = h.headerSize;
    // Computed in 64 bits so that the comparison with limit cannot overflow.
    const qint64 descriptorsEnd = base + 2LL * numFields;
    if (descriptorsEnd > limit)
        fail();
    int offset = 0;
    // Offsets accumulate in descriptor order. For example, lengths 4 and 8 give offsets 0 and 4,
    // and offset ends at 12.
    for (int i = 0; i < numFields; ++i) {
        const quint8 code = data[base + 2 * i];
        const quint8 size = data[base + 2 * i + 1];
        if (!isValidDescriptor(code, size))
            fail();
        FieldInfo f;
        f.type = PxType(code);
        f.sizeByte = size;
        f.offset = offset;
        f.length = storedLength(f.type, size);
        offset += f.length;
        h.fields << f;
    }
    // Records of non-data-like files hold six bytes beyond their fields. For example, fields
    // totalling 12 bytes require recordSize 18.
    const int keyExtra = dataLike ? 0 : 6;
    if (offset + keyExtra != h.recordSize)
        fail();
    // Leaving room for the block header makes maxRecordsPerBlock at least 1, so the division in
    // the record-count check below never divides by zero.
    if (h.recordSize <= 0 || h.recordSize > h.blockSize - 6)
        fail();

    const qint64 tableNamePos = tableNameOffset(h.longHeader, dataLike, numFields);
    const qint64 tableNameEnd = tableNamePos + nameBuffer;
    if (tableNameEnd > limit)
        fail();
    {
        const uchar* tn = data + tableNamePos;
        // The name must end with a NUL inside its fixed-size buffer.
        const void* nul = std::memchr(tn, 0, size_t(nameBuffer));
        if (!nul)
            fail();
        h.tableName =
            QByteArray(reinterpret_cast<const char*>(tn), int(static_cast<const uchar*>(nul) - tn));
    }

    int end = int(tableNameEnd);
    // The names are kept as raw bytes here because the codec that decodes them depends on
    // sortOrderName, which is stored after them.
    if (dataLike) {
        StringReader names(data, end, limit, path);
        QList<QByteArray> raw;
        for (int i = 0; i < numFields; ++i)
            raw << names.next();
        end = names.pos();
        // From version 5, the names are followed by a u16 per field, the sort-order name and, in
        // .XGn files only, the index name.
        if (h.version >= 5) {
            if (end + 2LL * numFields > limit)
                fail();
            for (int i = 0; i < numFields; ++i)
                h.fieldNumbers << headerU16(data + end + 2 * i);
            end += 2 * numFields;
            StringReader rest(data, end, limit, path);
            h.sortOrderName = rest.next();
            if (isNamedIndexData(h.fileType))
                h.indexName = rest.next();
            end = rest.pos();
        } else {
            end += 6; // six bytes of unknown use follow the names in 3.x files
        }
        // Chosen only now that the version, code page and sort-order name are all known.
        h.codec = TextCodec::forTable(h.version, h.codePage, h.sortOrderName);
        QSet<QString> seen;
        // Each name must decode non-empty and be unique under case folding, matching the
        // case-insensitive lookup in fieldIndex.
        for (int i = 0; i < numFields; ++i) {
            const QString name = h.codec.toUnicode(raw[i]);
            if (name.isEmpty() || seen.contains(name.toCaseFolded()))
                fail();
            seen.insert(name.toCaseFolded());
            h.fields[i].name = name;
        }
    } else {
        // Files without field names cannot declare key fields.
        if (h.keyFields != 0)
            fail();
    }
    // The header records where its variable part ends: the best single consistency test.
    if (end > limit || usedHeaderBytes != end)
        fail();

    // A first block of 0 means an empty chain, so any nonzero record count is damaged.
    if (h.firstBlock == 0 && h.numRecords != 0)
        fail();
    // More records than the blocks can hold: the count is damaged, not merely stale.
    if (qint64(h.numRecords) > qint64(h.fileBlocks) * h.maxRecordsPerBlock())
        fail();
    return h;
}

} // namespace tfx::paradox
