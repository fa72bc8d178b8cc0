/*
 * Builds the header of one Paradox file from a ParadoxHeaderPlan, entirely in the constructor.
 * First it computes where the table name, field names, field numbers and the sort-order and index
 * names go. Then it allocates a zeroed buffer of the rounded or compact size, and writes the fixed
 * fields, the long-header fields and the variable part in turn. The put helpers write at absolute
 * offsets from ParadoxHeaderLayout, so every offset must fall inside that buffer. sortOrderCode
 * and sortOrderName give, for one order, the byte in the fixed part and the name in the variable
 * part.
 */
#include "ParadoxHeaderBuilder.h"

#include "Exception.h"
#include "ParadoxHeaderLayout.h"

#include <cstring>

namespace tfx::paradox {

namespace {

namespace at = headerOffset;

// Only the low byte of v is kept.
void putU8(QByteArray& b, int offset, quint32 v)
{
    b[offset] = char(v & 0xFF);
}

void putU16(QByteArray& b, int offset, quint32 v)
{
    putHeaderU16(reinterpret_cast<uchar*>(b.data()) + offset, v);
}

void putU32(QByteArray& b, int offset, quint32 v)
{
    putHeaderU32(reinterpret_cast<uchar*>(b.data()) + offset, v);
}

// Copies the bytes without a terminator. The NUL after each name comes from the zeroed buffer.
void putBytes(QByteArray& b, int offset, const QByteArray& s)
{
    std::memcpy(b.data() + offset, s.constData(), size_t(s.size()));
}

} // namespace

quint8 ParadoxHeaderBuilder::sortOrderCode(ParadoxSortOrder order)
{
    switch (order) {
    case ParadoxSortOrder::DbWinUs0:
        return 0x4C;
    case ParadoxSortOrder::Ansii850:
        return 0x11;
    case ParadoxSortOrder::Ascii:
        return 0x00;
    case ParadoxSortOrder::Intl:
        return 0xB7;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

QByteArray ParadoxHeaderBuilder::sortOrderName(ParadoxSortOrder order)
{
    switch (order) {
    case ParadoxSortOrder::DbWinUs0:
        return QByteArrayLiteral("DBWINUS0");
    case ParadoxSortOrder::Ansii850:
        return QByteArrayLiteral("ANSII850");
    case ParadoxSortOrder::Ascii:
        return QByteArrayLiteral("ascii");
    case ParadoxSortOrder::Intl:
        return QByteArrayLiteral("intl");
    }
    return {};
}

ParadoxHeaderBuilder::ParadoxHeaderBuilder(const ParadoxHeaderPlan& s)
{
    const int version = int(s.version);
    const bool dataLike = isDataLike(int(s.fileType));
    // The long-header block and the stored code page and sort-order name both depend on the
    // numeric file version.
    const bool longHeader = dataLike && version >= 5;
    const bool languageDriver = version >= 5; // code page and sort-order name stored
    const int n = int(s.fields.size());
    const int base = descriptorsOffset(longHeader);
    const int tableNameBuffer = tableNameBufferSize(version);

    // The buffer must keep at least one NUL, so a name as long as the buffer is refused.
    if (s.tableName.size() >= tableNameBuffer)
        throw Exception(QStringLiteral("The table name '%1' is longer than %2 bytes")
                            .arg(QString::fromLatin1(s.tableName))
                            .arg(tableNameBuffer - 1));

    // Variable part: positions first, so the header can grow past 2 KiB for many long names.
    int p = tableNameOffset(longHeader, dataLike, n);
    const int tableNameAt = p;
    p += tableNameBuffer;
    // Field names follow the table-name buffer, each with its terminating NUL. Only data-like
    // files store them.
    const int namesAt = p;
    if (dataLike) {
        for (const QByteArray& name : s.fieldNames)
            p += int(name.size()) + 1;
    }
    const int namesEnd = p;
    int numbersEnd = 0, sortNameEnd = 0;
    if (dataLike && languageDriver) {
        // Two bytes per field number, then the sort-order name and its NUL. A secondary data file
        // then adds the index name and its NUL.
        p += 2 * n;
        numbersEnd = p;
        p += int(sortOrderName(s.sortOrder).size()) + 1;
        sortNameEnd = p;
        if (s.fileType == ParadoxFileType::SecondaryData)
            p += int(s.indexName.size()) + 1;
    } else if (dataLike) {
        p += 6; // version 3.x: six zero bytes follow the names
    }
    m_used = p;
    // Rounded up to whole units unless compact, e.g. with 2048-byte units 2100 used bytes give
    // 4096.
    const int size = s.compact ? p : (p + headerUnit - 1) / headerUnit * headerUnit;
    // The size is stored in 16 bits, so a larger header cannot be described.
    if (size > 0xFFFF)
        throw Exception(QStringLiteral("The field names do not fit in a header"));
    m_bytes = QByteArray(size, '\0');
    QByteArray& b = m_bytes;

    putU16(b, at::recordSize, quint32(s.recordSize));
    putU16(b, at::headerSize, quint32(size));
    putU8(b, at::fileType, quint8(s.fileType));
    // The block size goes in as its count of KiB.
    putU8(b, at::blockSizeCode, quint32(s.blockSizeKiB));
    putU32(b, at::numRecords, s.numRecords);
    // Blocks in use, file blocks and maximum blocks all get the same count.
    putU16(b, at::blocksInUse, s.fileBlocks);
    putU16(b, at::fileBlocks, s.fileBlocks);
    putU16(b, at::firstBlock, s.firstBlock);
    putU16(b, at::lastBlock, s.lastBlock);
    putU16(b, at::unknown12, 3); // meaning unknown; 3 is what new files written by Paradox show
    putU8(b, at::indexFieldNumber, s.indexFieldNumber);
    putU16(b, at::indexRoot, s.indexRoot);
    putU8(b, at::indexLevels, s.indexLevels);
    putU16(b, at::numFields, quint32(n));
    putU16(b, at::keyFields, quint32(s.keyFields));
    // Long headers keep a marker in the first encryption field and the real checksum in the
    // second.
    putU32(b, at::encryption1, longHeader ? longHeaderKeyMarker : s.passwordChecksum);
    putU8(b, at::sortOrder, version >= 5 ? sortOrderCode(s.sortOrder) : 0);
    putU8(b, at::changeCount1, s.changeCount);
    putU8(b, at::changeCount2, s.familyStamp);
    putU8(b, at::fileVersion, quint32(version));
    putU16(b, at::maxBlocks, s.fileBlocks);
    // Only unencrypted data-like files get this marker word.
    if (dataLike && s.passwordChecksum == 0)
        putU16(b, at::plainMarker, 0x0F1F);
    putU32(b, at::autoInc, s.autoInc);
    putU16(b, at::usedHeaderBytes, quint32(m_used));
    putU8(b, at::indexFlags, s.indexFlags);
    if (longHeader)
        putU16(b, at::longHeaderFlags, 0x0020);

    if (longHeader) {
        putU16(b, at::versionWord1, 0x0100 + quint32(version));
        putU16(b, at::versionWord2, 0x0100 + quint32(version));
        putU32(b, at::encryption2, s.passwordChecksum);
        putU32(b, at::updateTime, s.updateTime);
        // One above the field count, e.g. 5 fields give 6.
        putU16(b, at::hiFieldId, quint32(n + 1));
        // Lengths measured from 0x58, as Paradox stores them.
        putU16(b, at::namesEnd, quint32(namesEnd - longHeaderLengthBase));
        // Only secondary data files store the end of the sort-order name.
        if (s.fileType == ParadoxFileType::SecondaryData)
            putU16(b, at::sortOrderNameEnd, quint32(sortNameEnd - longHeaderLengthBase));
        putU16(b, at::codePage, quint32(s.codePage));
        putU8(b, at::unknown6C, 1);
        putU8(b, at::unknown6D, 1);
        // numbersEnd is always set here, since a long header implies a data-like file of version 5
        // or later.
        putU16(b, at::fieldNumbersEnd, quint32(numbersEnd - longHeaderLengthBase));
    }

    // Descriptors: a type byte and a size byte per field, in record order, starting at the
    // descriptor base.
    for (int i = 0; i < n; ++i) {
        putU8(b, base + 2 * i, quint8(s.fields[i].type));
        putU8(b, base + 2 * i + 1, quint32(s.fields[i].size));
    }
    putBytes(b, tableNameAt, s.tableName);
    if (dataLike) {
        int q = namesAt;
        for (const QByteArray& name : s.fieldNames) {
            putBytes(b, q, name);
            q += int(name.size()) + 1;
        }
        if (languageDriver) {
            for (int i = 0; i < n; ++i)
                putU16(b, namesEnd + 2 * i, s.fieldNumbers.value(i, quint16(i + 1)));
            putBytes(b, numbersEnd, sortOrderName(s.sortOrder));
            if (s.fileType == ParadoxFileType::SecondaryData)
                putBytes(b, sortNameEnd, s.indexName);
        }
    }
}

} // namespace tfx::paradox
