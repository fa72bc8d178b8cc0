#include "ParadoxHeaderBuilder.h"

#include "Exception.h"

#include <cstring>

namespace tfx::paradox {

namespace {

constexpr int headerUnit = 0x800;

void putU8(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
}

void putU16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void putU32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void putBytes(QByteArray& b, int at, const QByteArray& s)
{
    std::memcpy(b.data() + at, s.constData(), size_t(s.size()));
}

} // namespace

bool ParadoxHeaderBuilder::isDataLike(ParadoxFileType type)
{
    return type == ParadoxFileType::KeyedTable || type == ParadoxFileType::UnkeyedTable ||
           type == ParadoxFileType::SecondaryData;
}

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

ParadoxHeaderBuilder::ParadoxHeaderBuilder(const ParadoxHeaderSpec& s)
{
    const int version = int(s.version);
    const bool dataLike = isDataLike(s.fileType);
    const bool longHeader = dataLike && version >= 5;
    const bool languageDriver = version >= 5; // code page and sort-order name stored
    const int n = int(s.fields.size());
    const int base = longHeader ? 0x78 : 0x58;
    const int tableNameBuffer = version >= 0x0C ? 261 : 79;

    if (s.tableName.size() >= tableNameBuffer)
        throw Exception(QStringLiteral("The table name '%1' is longer than %2 bytes")
                            .arg(QString::fromLatin1(s.tableName))
                            .arg(tableNameBuffer - 1));

    // Variable part: positions first, so the header can grow past 2 KiB for many long names.
    int p = base + 2 * n + 4;
    if (dataLike)
        p += 4 * n;
    const int tableNameAt = p;
    p += tableNameBuffer;
    const int namesAt = p;
    if (dataLike) {
        for (const QByteArray& name : s.fieldNames)
            p += int(name.size()) + 1;
    }
    const int namesEnd = p;
    int numbersEnd = 0, sortNameEnd = 0;
    if (dataLike && languageDriver) {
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
    const int size = s.compact ? p : (p + headerUnit - 1) / headerUnit * headerUnit;
    if (size > 0xFFFF)
        throw Exception(QStringLiteral("The field names do not fit in a header"));
    m_bytes = QByteArray(size, '\0');
    QByteArray& b = m_bytes;

    putU16(b, 0x00, quint32(s.recordSize));
    putU16(b, 0x02, quint32(size));
    putU8(b, 0x04, quint8(s.fileType));
    putU8(b, 0x05, quint32(s.blockSizeKiB));
    putU32(b, 0x06, s.numRecords);
    putU16(b, 0x0A, s.fileBlocks);
    putU16(b, 0x0C, s.fileBlocks);
    putU16(b, 0x0E, s.firstBlock);
    putU16(b, 0x10, s.lastBlock);
    putU16(b, 0x12, 3); // meaning unknown; 3 is what new files written by Paradox show
    putU8(b, 0x15, s.indexFieldNumber);
    putU16(b, 0x1E, s.indexRoot);
    putU8(b, 0x20, s.indexLevels);
    putU16(b, 0x21, quint32(n));
    putU16(b, 0x23, quint32(s.keyFields));
    putU32(b, 0x25, longHeader ? 0xFF00FF00u : s.passwordChecksum);
    putU8(b, 0x29, version >= 5 ? sortOrderCode(s.sortOrder) : 0);
    putU8(b, 0x2D, s.changeCount);
    putU8(b, 0x2E, s.familyStamp);
    putU8(b, 0x39, quint32(version));
    putU16(b, 0x3A, s.fileBlocks);
    if (dataLike && s.passwordChecksum == 0)
        putU16(b, 0x3E, 0x0F1F);
    putU32(b, 0x49, s.autoInc);
    putU16(b, 0x51, quint32(m_used));
    putU8(b, 0x55, s.indexFlags);
    if (longHeader)
        putU16(b, 0x56, 0x0020);

    if (longHeader) {
        putU16(b, 0x58, 0x0100 + quint32(version));
        putU16(b, 0x5A, 0x0100 + quint32(version));
        putU32(b, 0x5C, s.passwordChecksum);
        putU32(b, 0x60, s.updateTime);
        putU16(b, 0x64, quint32(n + 1)); // hiFieldID
        // Lengths measured from 0x58, as Paradox stores them.
        putU16(b, 0x66, quint32(namesEnd - 0x58));
        if (s.fileType == ParadoxFileType::SecondaryData)
            putU16(b, 0x68, quint32(sortNameEnd - 0x58));
        putU16(b, 0x6A, quint32(s.codePage));
        putU8(b, 0x6C, 1);
        putU8(b, 0x6D, 1);
        putU16(b, 0x6E, quint32(numbersEnd - 0x58));
    }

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
