/*
 * Builds Paradox table files and secondary index headers in memory for tests and fuzz seeds.
 * buildTable sizes the records from the fields, writes the header through buildHeader, then fills
 * the blocks through encodeField. Memo and BLOB values longer than their leader are gathered by a
 * MemoBuilder that becomes the .MB file. With a password, each block and the memo file are
 * encrypted with the password's checksum. buildSecondaryIndex writes only a header, with no blocks
 * or records.
 */
#include "ParadoxTestWriter.h"

#include "ParadoxCipher.h"
#include "ParadoxCodePages.h"
#include "ParadoxFieldEncoder.h"
#include "ParadoxHeaderLayout.h"
#include "ParadoxTextCodec.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <stdexcept>

namespace tfx::paradox::test {

namespace {

namespace at = headerOffset;

void put16(QByteArray& b, int offset, int v)
{
    putHeaderU16(reinterpret_cast<uchar*>(b.data()) + offset, quint32(v));
}

void put32(QByteArray& b, int offset, quint32 v)
{
    putHeaderU32(reinterpret_cast<uchar*>(b.data()) + offset, v);
}

int sizeByteOf(const TestField& f)
{
    // A size of zero means the type's fixed size; an Alpha field of 10 stays 10.
    return f.size ? f.size : fixedSize(f.type);
}

TextCodec codecOf(const TestTable& t)
{
    return TextCodec::forTable(t.version, t.codePage, t.sortOrderName);
}

quint32 keyOf(const TestTable& t)
{
    return passwordChecksum(t.password);
}

// The header of a data-like file (.DB or .Xnn/.XGn) with these fields.
QByteArray buildHeader(const TestTable& t, const QList<TestField>& fields, int fileType,
                       int recordSize, int blocks, int records, int keyFields,
                       const QList<int>& fieldNumbers, const QByteArray& indexName, int indexFlags,
                       int indexFieldNumber)
{
    const int n = int(fields.size());
    const bool longHeader = t.version >= 5;
    const int base = descriptorsOffset(longHeader);
    const int nameBuffer = tableNameBufferSize(t.version);
    const TextCodec codec = codecOf(t);

    // Two bytes per field (type, then size) start the part written from descriptorsOffset on.
    QByteArray var; // from the descriptors on
    for (const TestField& f : fields) {
        var += char(quint8(f.type));
        var += char(quint8(sizeByteOf(f)));
    }
    var += QByteArray(4 + 4 * n, '\x5A'); // in-memory pointers: garbage on disk
    // File types 0 and 2 are the tables buildTable writes; any other type gets the index name. The
    // name is padded with NULs to the version's buffer size.
    QByteArray tableName = fileType == 0 || fileType == 2 ? "test.DB" : "test.X";
    tableName.append(QByteArray(nameBuffer - tableName.size(), '\0'));
    var += tableName;
    for (const TestField& f : fields)
        var += *codec.fromUnicode(f.name) + '\0';
    // The long header adds field numbers (1 to n unless given), the sort order name, and the index
    // name for named index data. The short header ends with six zero bytes instead.
    if (longHeader) {
        for (int i = 0; i < n; ++i) {
            QByteArray num(2, '\0');
            put16(num, 0, fieldNumbers.value(i, i + 1));
            var += num;
        }
        var += t.sortOrderName + '\0';
        if (isNamedIndexData(fileType))
            var += indexName + '\0';
    } else {
        var += QByteArray(6, '\0');
    }
    const int end = base + int(var.size());
    // Rounds the used length up to a whole number of headerUnit; a length already on a multiple
    // stays as it is.
    const int headerSize = ((end + headerUnit - 1) / headerUnit) * headerUnit;

    QByteArray h(headerSize, '\0');
    const quint32 key = keyOf(t);
    put16(h, at::recordSize, recordSize);
    put16(h, at::headerSize, headerSize);
    h[at::fileType] = char(fileType);
    h[at::blockSizeCode] = char(t.blockSizeCode);
    put32(h, at::numRecords, quint32(records));
    put16(h, at::blocksInUse, blocks);
    put16(h, at::fileBlocks, blocks);
    // Blocks are numbered 1 to `blocks` in file order, so an empty file has first block 0.
    put16(h, at::firstBlock, blocks ? 1 : 0);
    put16(h, at::lastBlock, blocks);
    h[at::indexFieldNumber] = char(indexFieldNumber);
    put16(h, at::numFields, n);
    put16(h, at::keyFields, keyFields);
    // A zero key means no encryption. With a long header a non-zero key writes only a marker here
    // and the key itself at encryption2; a short header takes the key here.
    put32(h, at::encryption1, longHeader ? (key ? longHeaderKeyMarker : 0) : key);
    h[at::sortOrder] = char(t.sortOrderCode);
    h[at::changeCount1] = char(t.changeCount1);
    h[at::changeCount2] = char(t.changeCount2);
    h[at::fileVersion] = char(t.version);
    put16(h, at::maxBlocks, blocks);
    if (!key)
        put16(h, at::plainMarker, 0x0F1F);
    // usedHeaderBytes holds the unrounded end, while headerSize holds the rounded size.
    put16(h, at::usedHeaderBytes, end);
    h[at::indexFlags] = char(indexFlags);
    if (longHeader) {
        put16(h, at::longHeaderFlags, 0x0020);
        put16(h, at::versionWord1, 0x0100 + t.version);
        put16(h, at::versionWord2, 0x0100 + t.version);
        put32(h, at::encryption2, key);
        put16(h, at::hiFieldId, n + 1);
        put16(h, at::codePage, t.codePage);
    }
    std::memcpy(h.data() + base, var.constData(), size_t(var.size()));
    return h;
}

// The .MB image: a 4096-byte header block, then one block per value added. Its size stays a
// multiple of 4096, so the low byte of each returned locator is free for a slot number: 0x3F for a
// small-block entry, 0xFF for a whole block.
class MemoBuilder
{
public:
    bool empty() const { return m_mb.isEmpty(); }

    quint32 add(const QByteArray& value, PxType type)
    {
        if (m_mb.isEmpty())
            m_mb = QByteArray(4096, '\0'); // the .MB header, type 0
        const quint32 offset = quint32(m_mb.size());
        constexpr int dataStart = 336; // after 12 header bytes and 64 five-byte entries
        // Non-graphic values of up to 3760 bytes go in a type-3 block with one entry at slot 0x3F.
        // The entry holds the start in 16-byte units (21), the chunk count and the bytes used in
        // the last chunk; 20 bytes gives 2 chunks, the last using 4.
        if (type != PxType::Graphic && value.size() <= 4096 - dataStart) {
            QByteArray block(4096, '\0');
            block[0] = char(3);
            const int chunks = int((value.size() + 15) / 16);
            const int slot = 0x3F;
            char* e = block.data() + 12 + 5 * slot;
            e[0] = char(dataStart / 16);
            e[1] = char(chunks);
            e[2] = char(1);
            e[4] = char(value.size() - (chunks - 1) * 16);
            std::memcpy(block.data() + dataStart, value.constData(), size_t(value.size()));
            m_mb += block;
            return offset | quint32(slot);
        }
        // Graphic values get 8 zero bytes in front. Type-2 blocks span enough 4096-byte units for
        // a 9-byte head plus the data, so 5000 bytes takes (9 + 5000 + 4095) / 4096 = 2 units.
        const QByteArray stored = type == PxType::Graphic ? QByteArray(8, '\0') + value : value;
        const int units = int((9 + stored.size() + 4095) / 4096);
        QByteArray block(units * 4096, '\0');
        block[0] = char(2);
        put16(block, 1, units);
        put32(block, 3, quint32(stored.size()));
        put16(block, 7, 1);
        std::memcpy(block.data() + 9, stored.constData(), size_t(stored.size()));
        m_mb += block;
        return offset | 0xFF;
    }

    QByteArray bytes(quint32 key) const
    {
        QByteArray out = m_mb;
        if (key)
            encryptMemo(reinterpret_cast<uchar*>(out.data()), out.size(), key);
        return out;
    }

private:
    QByteArray m_mb;
};

// Memo and BLOB values longer than their leader go to the .MB file, which the table writer
// of the tools does not write.
void encodeBlob(uchar* d, const TestField& f, int length, const QVariant& v, const TextCodec& codec,
                MemoBuilder& memo)
{
    // Zeroing first means a null value leaves the whole field as zeros.
    std::memset(d, 0, size_t(length));
    if (v.isNull())
        return;
    const QByteArray value =
        v.typeId() == QMetaType::QString ? *codec.fromUnicode(v.toString()) : v.toByteArray();
    // The last 10 bytes hold a 4-byte locator, a 4-byte length and a byte set to 1, all
    // little-endian, with the tenth byte left zero. The bytes before them hold the start of the
    // value.
    const int leader = length - 10;
    std::memcpy(d, value.constData(), size_t(qMin<qsizetype>(leader, value.size())));
    quint32 locator = 0;
    quint32 stored = quint32(value.size());
    // The locator stays 0 while the value fits the leader. A longer value goes whole to the memo
    // file, and for Graphic the stored length counts the 8 prefix bytes.
    if (value.size() > leader) {
        locator = memo.add(value, f.type);
        if (f.type == PxType::Graphic)
            stored += 8;
    }
    uchar* tail = d + leader;
    for (int i = 0; i < 4; ++i) {
        tail[i] = uchar(locator >> (8 * i));
        tail[4 + i] = uchar(stored >> (8 * i));
    }
    tail[8] = 1;
}

void encodeField(uchar* d, const TestField& f, int length, const QVariant& v,
                 const TextCodec& codec, MemoBuilder& memo)
{
    if (isBlobType(f.type))
        return encodeBlob(d, f, length, v, codec, memo);
    // Other types go through encodeFieldValue with converted matching; a value that does not fit
    // throws invalid_argument naming the value and the field.
    if (!encodeFieldValue(f.type, sizeByteOf(f), v, codec, ValueMatch::Converted, d).ok())
        throw std::invalid_argument(QStringLiteral("test table: %1 does not fit field %2")
                                        .arg(v.toString(), f.name)
                                        .toStdString());
}

} // namespace

BuiltTable buildTable(const TestTable& t)
{
    QList<int> lengths;
    int recordSize = 0;
    for (const TestField& f : t.fields) {
        lengths << storedLength(f.type, sizeByteOf(f));
        recordSize += lengths.back();
    }
    const int blockSize = t.blockSizeCode * 1024;
    // Six bytes of each block are its head; a 2048-byte block with 100-byte records fits (2048 -
    // 6) / 100 = 20.
    const int fit = (blockSize - 6) / recordSize;
    if (fit < 1)
        throw std::invalid_argument("test table: a record does not fit in a block");
    const int perBlock = t.recordsPerBlock ? qMin(t.recordsPerBlock, fit) : fit;
    const int rows = int(t.rows.size());
    // When blockRecords is given, it sets the number of blocks and each block's count, clamped to
    // what fits, instead of an even split.
    const int blocks =
        t.blockRecords.isEmpty() ? (rows + perBlock - 1) / perBlock : int(t.blockRecords.size());
    // Any key field makes the file type 0 and none makes it 2; the header gets no field numbers,
    // index name or flags.
    QByteArray file = buildHeader(t, t.fields, t.keyFields ? 0 : 2, recordSize, blocks, rows,
                                  t.keyFields, {}, {}, 0, 0);
    const TextCodec codec = codecOf(t);
    const quint32 key = keyOf(t);
    MemoBuilder memo;
    int first = 0;
    for (int b = 0; b < blocks; ++b) {
        QByteArray block(blockSize, '\0');
        const int count =
            t.blockRecords.isEmpty() ? qMin(perBlock, rows - first) : qMin(t.blockRecords[b], fit);
        // The block head holds the next block's number (0 for the last), the previous one's number
        // (0 for the first), and the last record's offset; 3 records of 20 bytes give 40.
        put16(block, 0, b + 1 < blocks ? b + 2 : 0);
        put16(block, 2, b);
        put16(block, 4, (count - 1) * recordSize);
        for (int r = 0; r < count; ++r) {
            auto* rec = reinterpret_cast<uchar*>(block.data()) + 6 + r * recordSize;
            int offset = 0;
            for (int c = 0; c < t.fields.size(); ++c) {
                encodeField(rec + offset, t.fields[c], lengths[c], t.rows[first + r].value(c),
                            codec, memo);
                offset += lengths[c];
            }
        }
        // Each block is encrypted with the key and its own 1-based number.
        if (key)
            encryptBlock(reinterpret_cast<uchar*>(block.data()), blockSize, key, quint32(b + 1));
        file += block;
        first += count;
    }
    // The .MB bytes stay empty when no value outgrew its leader.
    return BuiltTable{file, memo.empty() ? QByteArray() : memo.bytes(key)};
}

QByteArray buildSecondaryIndex(const TestTable& t, const QList<int>& fieldNumbers,
                               const QByteArray& indexName, int flags, bool maintained)
{
    QList<TestField> fields;
    QList<int> numbers;
    // Index fields are the chosen fields by 1-based number, then the table's key fields, then a
    // Short "Blk Num". The chosen fields keep their table numbers and the rest are numbered by
    // position; {2, 3} on the block table gives 2, 3, 3, 4.
    for (int number : fieldNumbers) {
        fields << t.fields[number - 1];
        numbers << number;
    }
    for (int k = 0; k < t.keyFields; ++k) {
        fields << t.fields[k];
        numbers << int(fields.size());
    }
    fields << TestField{QStringLiteral("Blk Num"), PxType::Short, 2};
    numbers << int(fields.size());
    int recordSize = 0;
    for (const TestField& f : fields)
        recordSize += storedLength(f.type, sizeByteOf(f));
    const bool named = !indexName.isEmpty();
    // Named indexes are types 8 or 6 and unnamed ones 5 or 3; being maintained picks the higher
    // number.
    const int fileType = named ? (maintained ? 8 : 6) : (maintained ? 5 : 3);
    // The password is cleared so the index header is written unencrypted. Key fields are capped at
    // 2, and the index field number is the first chosen field, or 0 when none is chosen.
    TestTable plain = t;
    plain.password.clear();
    return buildHeader(plain, fields, fileType, recordSize, 0, 0, qMin(2, int(fields.size())),
                       numbers, indexName, flags, fieldNumbers.value(0));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Throws runtime_error if the file cannot be opened or is written short.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read test file");
    return f.readAll();
}

void writeTable(const QString& dir, const QString& name, const TestTable& table)
{
    const BuiltTable built = buildTable(table);
    writeFile(QDir(dir).filePath(name + QStringLiteral(".DB")), built.db);
    // A .MB file is written only when some value outgrew its leader.
    if (!built.mb.isEmpty())
        writeFile(QDir(dir).filePath(name + QStringLiteral(".MB")), built.mb);
}

QString fixturePath(const QString& relative)
{
    // Fixture paths are taken relative to the folder named by TARIFEX_FIXTURES.
    return QDir(qEnvironmentVariable("TARIFEX_FIXTURES")).filePath(relative);
}

} // namespace tfx::paradox::test
