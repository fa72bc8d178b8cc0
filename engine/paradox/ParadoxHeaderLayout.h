#pragma once

#include <QtGlobal>

namespace tfx::paradox {

// Where the header of a Paradox file keeps each of its values: read by parseHeader, written by
// the table writer of the tools and by the tests. All numbers are little-endian.
namespace headerOffset {

// The fixed part every file has.
constexpr int recordSize = 0x00;       // u16
constexpr int headerSize = 0x02;       // u16
constexpr int fileType = 0x04;         // u8
constexpr int blockSizeCode = 0x05;    // u8, in KiB
constexpr int numRecords = 0x06;       // u32
constexpr int blocksInUse = 0x0A;      // u16
constexpr int fileBlocks = 0x0C;       // u16
constexpr int firstBlock = 0x0E;       // u16
constexpr int lastBlock = 0x10;        // u16
constexpr int unknown12 = 0x12;        // u16, 3 in new files written by Paradox
constexpr int modifiedFlags1 = 0x14;   // u8
constexpr int indexFieldNumber = 0x15; // u8, .XGn: the first indexed field of the .DB
constexpr int indexRoot = 0x1E;        // u16, .PX/.Ynn
constexpr int indexLevels = 0x20;      // u8, .PX/.Ynn
constexpr int numFields = 0x21;        // u16
constexpr int keyFields = 0x23;        // u16
constexpr int encryption1 = 0x25;      // u32: the password checksum, or the long-header marker
constexpr int sortOrder = 0x29;        // u8
constexpr int modifiedFlags2 = 0x2A;   // u8
constexpr int changeCount1 = 0x2D;     // u8, counted up by every write
constexpr int changeCount2 = 0x2E;     // u8, the family stamp shared with .X and .VAL files
constexpr int writeProtected = 0x38;   // u8
constexpr int fileVersion = 0x39;      // u8
constexpr int maxBlocks = 0x3A;        // u16
constexpr int plainMarker = 0x3E;      // u16, 0x0F1F in a table without password
constexpr int autoInc = 0x49;          // u32, the last AutoInc number given
constexpr int usedHeaderBytes = 0x51;  // u16, the end of the variable part
constexpr int indexFlags = 0x55;       // u8: bit 0 case-insensitive, bit 4 descending, 5 unique
constexpr int longHeaderFlags = 0x56;  // u16, 0x0020 in a long header

// The long header of data-like files from version 4 on (file version 5 and later).
constexpr int versionWord1 = 0x58;     // u16, 0x0100 + file version
constexpr int versionWord2 = 0x5A;     // u16, the same
constexpr int encryption2 = 0x5C;      // u32, the password checksum
constexpr int updateTime = 0x60;       // u32, Unix seconds
constexpr int hiFieldId = 0x64;        // u16, fields + 1
constexpr int namesEnd = 0x66;         // u16, from 0x58
constexpr int sortOrderNameEnd = 0x68; // u16, from 0x58; .XGn only
constexpr int codePage = 0x6A;         // u16
constexpr int unknown6C = 0x6C;        // u8, 1
constexpr int unknown6D = 0x6D;        // u8, 1
constexpr int fieldNumbersEnd = 0x6E;  // u16, from 0x58

} // namespace headerOffset

// Bytes of the fixed part every file has; read these first to learn headerSize.
constexpr int fixedHeaderSize = 0x58;
// Bytes of the fixed part and the long header together.
constexpr int longHeaderSize = 0x78;
// The end-of-part lengths of a long header are counted from here.
constexpr int longHeaderLengthBase = 0x58;
// At encryption1 of a long header: the checksum is at encryption2 instead.
constexpr quint32 longHeaderKeyMarker = 0xFF00FF00;
// The size of a header written by Paradox is a multiple of this.
constexpr int headerUnit = 0x800;

// File types at headerOffset::fileType.
namespace fileTypeCode {
constexpr int keyedTable = 0;      // .DB
constexpr int primaryIndex = 1;    // .PX
constexpr int unkeyedTable = 2;    // .DB
constexpr int secondaryData = 3;   // .Xnn, not maintained
constexpr int secondaryTree = 4;   // .Ynn
constexpr int maintainedData = 5;  // .Xnn
constexpr int namedData = 6;       // .XGn, not maintained
constexpr int namedTree = 7;       // .YGn
constexpr int maintainedNamed = 8; // .XGn
} // namespace fileTypeCode

// Files whose header names their fields and carries the long header: tables and the data files
// of secondary indexes.
constexpr bool isDataLike(int type)
{
    return type == fileTypeCode::keyedTable || type == fileTypeCode::unkeyedTable ||
           type == fileTypeCode::secondaryData || type == fileTypeCode::maintainedData ||
           type == fileTypeCode::namedData || type == fileTypeCode::maintainedNamed;
}

// .XGn files, whose header ends with the index name.
constexpr bool isNamedIndexData(int type)
{
    return type == fileTypeCode::namedData || type == fileTypeCode::maintainedNamed;
}

// The variable part: field descriptors (type, size) from here.
constexpr int descriptorsOffset(bool longHeader)
{
    return longHeader ? longHeaderSize : fixedHeaderSize;
}

// The table name buffer follows the descriptors and four bytes, in data-like files also one
// in-memory pointer per field.
constexpr int tableNameOffset(bool longHeader, bool dataLike, int fields)
{
    return descriptorsOffset(longHeader) + 2 * fields + 4 + (dataLike ? 4 * fields : 0);
}

constexpr int tableNameBufferSize(int version)
{
    return version >= 0x0C ? 261 : 79;
}

// Read and write little-endian numbers of a header.
inline quint16 headerU16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

inline quint32 headerU32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline void putHeaderU16(uchar* p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

inline void putHeaderU32(uchar* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (8 * i));
}

} // namespace tfx::paradox
