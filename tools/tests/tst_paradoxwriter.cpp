// Tables written by our Paradox writer, read back by pxlib (an independent implementation) and
// compared with files Paradox itself wrote.
#include "Exception.h"
#include "ParadoxCipher.h"
#include "ParadoxRecordAppender.h"
#include "ParadoxTableWriter.h"
#include "PxlibTable.h"
#include "Windows1252.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
extern "C" {
#include <paradox.h>
}

using namespace tfx;
using namespace tfx::paradox;

// Tests the Paradox table writer by writing tables into temporary directories and checking them
// three ways: reading them back through pxlib via PxlibTable, reading header bytes at fixed
// offsets, and comparing byte ranges with tables written by Paradox itself. The helpers in the
// anonymous namespace build a schema for a given file version, produce deterministic sample values
// per row, and predict what pxlib will return for each written value. The test slots each build a
// ParadoxTableWriter with ParadoxWriterOptions, append rows, then call write(). They then open the
// resulting .DB, .PX, .XG0 and .YG0 files; ParadoxRecordAppender and the rejection cases exercise
// the paths that extend or refuse a table.
Q_DECLARE_METATYPE(ParadoxFileVersion)

namespace {

// Reads a little-endian 16-bit value; each byte goes through quint8 first so a byte above 0x7F is
// not sign-extended. Example: bytes 0x34 0x12 give 0x1234.
quint32 u16At(const QByteArray& b, int at)
{
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}

// Joins two little-endian halves, the low word first: bytes 78 56 34 12 give 0x12345678.
quint32 u32At(const QByteArray& b, int at)
{
    return u16At(b, at) | (u16At(b, at + 2) << 16);
}

// An unreadable file yields an empty array, so the later comparisons fail instead of the test
// stopping at the open.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Dereferences the conversion result directly, so this is only called on text the writer already
// accepted.
QByteArray cp1252(const QString& s)
{
    return *toWindows1252(s);
}

// Relies on ParadoxFileVersion ordering by age. Alpha, Date, Short, Money and Number exist in
// every version, Memo and Blob from Paradox 4, and every other type from Paradox 5.
bool typeIn(PxType t, ParadoxFileVersion v)
{
    switch (t) {
    case PxType::Alpha:
    case PxType::Date:
    case PxType::Short:
    case PxType::Money:
    case PxType::Number:
        return true;
    case PxType::Memo:
    case PxType::Blob:
        return v >= ParadoxFileVersion::Paradox4;
    default:
        return v >= ParadoxFileVersion::Paradox5;
    }
}

// One field of every type the version knows, the key first.
QList<ParadoxFieldDef> everyTypeSchema(ParadoxFileVersion v)
{
    // Filtering keeps this order, and Alpha exists in every version, so Code stays first and can
    // serve as the single key field. For 3.5 this leaves six fields: Code, Name, Qty, Price,
    // Ratio, Day. Paradox 4 adds Note and Pic, and Paradox 5 and 7 keep all fifteen.
    const QList<ParadoxFieldDef> all = {
        {QStringLiteral("Code"), PxType::Alpha, 12}, {QStringLiteral("Name"), PxType::Alpha, 40},
        {QStringLiteral("Qty"), PxType::Short},      {QStringLiteral("Count"), PxType::Long},
        {QStringLiteral("Price"), PxType::Money},    {QStringLiteral("Ratio"), PxType::Number},
        {QStringLiteral("Day"), PxType::Date},       {QStringLiteral("Flag"), PxType::Logical},
        {QStringLiteral("At"), PxType::Time},        {QStringLiteral("Stamp"), PxType::Timestamp},
        {QStringLiteral("Serial"), PxType::AutoInc}, {QStringLiteral("Amount"), PxType::BCD, 2},
        {QStringLiteral("Raw"), PxType::Bytes, 8},   {QStringLiteral("Note"), PxType::Memo, 30},
        {QStringLiteral("Pic"), PxType::Blob, 20},
    };
    QList<ParadoxFieldDef> out;
    for (const ParadoxFieldDef& f : all) {
        if (typeIn(f.type, v))
            out.append(f);
    }
    return out;
}

QVariant sampleValue(const ParadoxFieldDef& f, int i)
{
    // These cover accented text, characters above 0x7F that Windows-1252 has, a 40-character value
    // that fills Name exactly, and empty text. The empty text is chosen when i % 5 == 4.
    const QStringList names = {QStringLiteral("Calça jeans"), QStringLiteral("VESTIDO D'ALVA"),
                               QStringLiteral("Ação €‰ œ ÿ"),
                               QStringLiteral("1234567890123456789012345678901234567890"),
                               QString()};
    // Spreads NULLs by name length, so each field is NULL on a different seventh of the rows. For
    // example, "Qty" (3 letters) is NULL when i % 7 == 3. Code is never NULL because it is the
    // key.
    const bool null = i % 7 == int(f.name.size() % 7) && f.name != QLatin1String("Code");
    if (null && f.type != PxType::AutoInc)
        return {};
    switch (f.type) {
    case PxType::Alpha:
        // Zero-padding to five digits makes text order equal numeric order: i = 42 gives "K00042",
        // which sorts before "K00100". The read-back loop relies on this when it takes keyed rows
        // in i order.
        return f.name == QLatin1String("Code")
                   ? QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'))
                   : names[i % names.size()];
    case PxType::Short:
        // For i in 0..499 this spans -32767 (i = 0) to 18463 - 32767 = -14304 (i = 499), inside
        // the Short range.
        return (i * 37) % 65535 - 32767;
    case PxType::Long:
        // The values run from -26000000 (i = 0) to 26259771 (i = 499), so they cross zero and stay
        // within 32 bits.
        return qint64(i) * 104729 - 26000000;
    case PxType::Money:
        return (i * 13 - 2000) / 100.0;
    case PxType::Number:
        // Signs alternate and magnitudes grow with i: i = 3 gives -0.037037034 and i = 4 gives
        // 0.049382712. Row 0 is an exact zero.
        return i == 0 ? 0.0 : (i % 2 ? -1 : 1) * i * 12.345678e-3;
    case PxType::Date:
        // Rows 5 and 6 probe the first and last representable calendar days. The others step 97
        // days from 1900-01-01.
        return i == 5   ? QDate(1, 1, 1)
               : i == 6 ? QDate(9999, 12, 31)
                        : QDate(1900, 1, 1).addDays(i * 97);
    case PxType::Logical:
        return i % 3 == 1;
    case PxType::Time:
        // Row 8 is midnight. Others wrap i * 7654321 ms into one day, so i = 1 is 02:07:34.321.
        // The qint64 keeps the product from overflowing int.
        return QTime::fromMSecsSinceStartOfDay(i == 8 ? 0 : int(qint64(i) * 7654321 % 86400000));
    case PxType::Timestamp:
        // i * 61000 ms stays below a day for all 500 rows (i = 499 gives 30439000 ms, about
        // 08:27), so the time part is valid.
        return QDateTime(QDate(2020, 2, 1).addDays(i), QTime::fromMSecsSinceStartOfDay(i * 61000));
    case PxType::AutoInc:
        // The writer numbers AutoInc fields itself. The value given here is ignored, and the
        // expectation comes from append order.
        return {};
    case PxType::BCD:
        return (i * 1234 - 50000) / 100.0;
    case PxType::Bytes:
        // Starts with a zero byte so the value cannot be cut at a terminator. For example, i = 12
        // gives 01 00 31 32.
        return QByteArray("\x01\x00", 2) + QByteArray::number(i);
    case PxType::Memo:
        // Every fifth row gets empty memo text, which is expected back as NULL.
        return i % 5 == 0 ? QString() : QStringLiteral("nota %1 ç").arg(i);
    case PxType::Blob:
        return QByteArray("\x00\xff", 2) + QByteArray::number(i);
    default:
        return {};
    }
}

// What pxlib reports for a value we wrote.
QVariant expectedFromPxlib(const ParadoxFieldDef& f, const QVariant& written, qint64 autoIncNumber)
{
    // AutoInc ignores what was written and expects the writer's running number, which is the row's
    // 1-based position in append order.
    if (f.type == PxType::AutoInc)
        return autoIncNumber;
    if (written.isNull())
        return {};
    switch (f.type) {
    case PxType::Alpha:
    case PxType::Memo: {
        const QByteArray b = cp1252(written.toString());
        // Text becomes its Windows-1252 bytes. Empty text encodes to no bytes and is expected as
        // NULL, so the empty name sample reads back as NULL.
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    case PxType::Short:
    case PxType::Long:
        // pxlib reports both integer widths as 64-bit integers, so the expectation is widened to
        // match.
        return written.toLongLong();
    case PxType::Logical:
        return written.toBool();
    case PxType::BCD:
        // BCD is expected as fixed-point text with as many decimals as the field size. For i = 0,
        // -500.0 with size 2 gives "-500.00".
        return QString::number(written.toDouble(), 'f', f.size);
    case PxType::Bytes:
        // Bytes fields come back at their full declared width, zero-padded. For example, 01 00 31
        // 32 in an 8-byte field becomes 01 00 31 32 00 00 00 00.
        return written.toByteArray().leftJustified(f.size, '\0');
    default:
        // Money, Number, Date, Time, Timestamp and Blob are expected unchanged.
        return written;
    }
}

// Bytes print as hex and doubles with 17 significant digits, so a failure message shows
// differences in the last bit.
QString describe(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

bool sameValue(const QVariant& expected, const QVariant& actual)
{
    // NULL matches only NULL, whichever side it is on.
    if (expected.isNull() || actual.isNull())
        return expected.isNull() == actual.isNull();
    // The only string expectation is BCD text, so strings compare by numeric value. Adding 1 lets
    // qFuzzyCompare accept two zeros, which it would reject on their own.
    if (expected.typeId() == QMetaType::QString && actual.typeId() == QMetaType::QString) {
        // pxlib prints BCD with all decimals and no leading zero for |x| < 1 in some cases.
        return qFuzzyCompare(1 + expected.toString().toDouble(), 1 + actual.toString().toDouble());
    }
    // Doubles must match exactly, and the actual value must also be a double, so an integer that
    // equals the number still fails.
    if (expected.typeId() == QMetaType::Double)
        return actual.typeId() == QMetaType::Double && expected.toDouble() == actual.toDouble();
    return expected == actual;
}

} // namespace

// Each slot is one test; the ones with a _data companion run once per row that the companion adds.
class TestParadoxWriter : public QObject
{
    Q_OBJECT

private slots:
    void everyTypeReadsBackThroughPxlib_data();
    void everyTypeReadsBackThroughPxlib();
    void deepPrimaryIndexOpensInPxlib();
    void appendedRecordsReadBackThroughPxlib();
    void compositeSecondaryIndexIsSortedWithHints();
    void manyLongFieldNamesGrowTheHeader();
    void passwordChecksumSitsWhereTheVersionKeepsIt_data();
    void passwordChecksumSitsWhereTheVersionKeepsIt();
    void rewritingParadoxTableGivesParadoxBytes();
    void rejectsInvalidInput_data();
    void rejectsInvalidInput();
};

// Rows cover file versions 3.5, 4, 5 and 7, keyed and unkeyed tables, encrypted and plain data,
// block sizes of 1, 2, 4 and 32 KiB, and encryption of the primary index as well.
void TestParadoxWriter::everyTypeReadsBackThroughPxlib_data()
{
    QTest::addColumn<ParadoxFileVersion>("version");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("blockKiB");
    QTest::addColumn<bool>("encryptIndex");

    const auto v7 = ParadoxFileVersion::Paradox7;
    QTest::newRow("7 unkeyed plain") << v7 << false << QByteArray() << 2 << false;
    QTest::newRow("7 keyed plain") << v7 << true << QByteArray() << 4 << false;
    QTest::newRow("7 keyed encrypted") << v7 << true << QByteArray("segredo") << 2 << false;
    QTest::newRow("7 keyed encrypted, index too")
        << v7 << true << QByteArray("segredo") << 2 << true;
    QTest::newRow("7 unkeyed encrypted 32K") << v7 << false << QByteArray("2718203") << 32 << false;
    QTest::newRow("5 keyed encrypted")
        << ParadoxFileVersion::Paradox5 << true << QByteArray("abc") << 2 << false;
    QTest::newRow("4 unkeyed encrypted")
        << ParadoxFileVersion::Paradox4 << false << QByteArray("abc") << 2 << false;
    QTest::newRow("3.5 keyed plain")
        << ParadoxFileVersion::Paradox3_5 << true << QByteArray() << 1 << false;
    QTest::newRow("3.5 unkeyed encrypted")
        << ParadoxFileVersion::Paradox3_5 << false << QByteArray("segredo") << 2 << false;
}

void TestParadoxWriter::everyTypeReadsBackThroughPxlib()
{
    QFETCH(ParadoxFileVersion, version);
    QFETCH(bool, keyed);
    QFETCH(QByteArray, password);
    QFETCH(int, blockKiB);
    QFETCH(bool, encryptIndex);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<ParadoxFieldDef> fields = everyTypeSchema(version);
    ParadoxWriterOptions options;
    options.version = version;
    options.blockSizeKiB = blockKiB;
    options.password = password;
    options.encryptIndexFiles = encryptIndex;
    // The second argument is the count of leading key fields: one makes Code the primary key, and
    // zero leaves the table unkeyed.
    ParadoxTableWriter writer(fields, keyed ? 1 : 0, options);

    // Rows go in out of key order; a keyed table must come back sorted.
    const int rows = 500;
    QList<QVariantList> written(rows);
    QList<qint64> autoIncOf(rows);
    for (int n = 0; n < rows; ++n) {
        // Since 211 and 500 share no factor, i visits every row exactly once in scrambled order: n
        // = 0, 1, 2, 3 give 0, 211, 422, 133.
        const int i = (n * 211) % rows;
        QVariantList row;
        for (const ParadoxFieldDef& f : fields)
            row.append(sampleValue(f, i));
        writer.appendRow(row);
        // Rows are stored by i rather than by n, so the comparison can look up any row by its key
        // order.
        written[i] = row;
        // AutoInc follows append order (n + 1), not i, which is why it is recorded separately.
        autoIncOf[i] = n + 1;
    }
    const QStringList files = writer.write(dir.path(), QStringLiteral("Every"));
    // A keyed table also produces its primary index, the .PX file.
    QCOMPARE(files.size(), keyed ? 2 : 1);

    PxlibTable table(dir.filePath(QStringLiteral("Every.DB")));
    QVERIFY2(table.isOpen(), qPrintable(table.errors().join('\n')));
    // Maps our enum's raw value to the version number pxlib reports.
    QCOMPARE(int(table.doc()->px_head->px_fileversion), int(version) == 0x04   ? 35
                                                        : int(version) == 0x09 ? 40
                                                        : int(version) == 0x0B ? 50
                                                                               : 70);
    QCOMPARE(table.encryptionKey(), passwordChecksum(password));
    QCOMPARE(table.recordCount(), rows);
    QCOMPARE(table.fields().size(), fields.size());
    for (int c = 0; c < fields.size(); ++c) {
        QCOMPARE(table.fields()[c].name, fields[c].name.toLatin1());
        // The PxType values are compared directly with pxlib's type codes, so the enum has to use
        // the same numbers.
        QCOMPARE(table.fields()[c].type, int(fields[c].type));
    }
    const QList<QVariantList> read = table.rows();
    QCOMPARE(read.size(), rows);
    // Keyed: in key order, which is row order here; unkeyed: in the order appended.
    for (int r = 0; r < rows; ++r) {
        // Keyed rows come back sorted by Code, which follows i. Unkeyed rows come back in append
        // order, so the same 211 permutation recovers i.
        const int i = keyed ? r : (r * 211) % rows;
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant expected = expectedFromPxlib(fields[c], written[i][c], autoIncOf[i]);
            if (!sameValue(expected, read[r][c]))
                QFAIL(
                    qPrintable(QStringLiteral("row %1 field %2: wrote %3, pxlib read %4")
                                   .arg(i)
                                   .arg(fields[c].name, describe(expected), describe(read[r][c]))));
        }
    }
    QVERIFY2(table.errors().isEmpty(), qPrintable(table.errors().join('\n')));

    if (keyed) {
        // One entry per data block: its first key, its number and its record count.
        const QList<int> blocks = table.recordBlocks();
        // recordBlocks gives the data block number of each record in rawRecords order, with blocks
        // numbered from 1.
        const QList<QByteArray> records = table.rawRecords();
        PxlibTable index(dir.filePath(QStringLiteral("Every.PX")));
        // The index is encrypted only when requested, even though the table itself carries the
        // password.
        QCOMPARE(index.encryptionKey(), encryptIndex ? passwordChecksum(password) : 0u);
        const QList<QByteArray> entries = index.rawRecords();
        // The highest block number equals the entry count, so every data block has exactly one
        // entry and the blocks are numbered without gaps.
        QCOMPARE(entries.size(), blocks.last());
        // Attaching makes pxlib check the index against the table; any complaint ends up in
        // errors().
        QVERIFY2(table.attachPrimaryIndex(dir.filePath(QStringLiteral("Every.PX"))),
                 qPrintable(table.errors().join('\n')));
        for (int e = 0; e < entries.size(); ++e) {
            // The first record stored in block e + 1 supplies the key its index entry must carry.
            const int first = int(blocks.indexOf(e + 1));
            QVERIFY(first >= 0);
            // Code is Alpha 12, so the first 12 bytes of a record and of an index entry are the
            // key. The block number and the record count follow at offsets 12 and 14.
            QCOMPARE(entries[e].left(12), records[first].left(12));
            // Decoding goes through the index's own document, so an encrypted index decodes with
            // its own key.
            QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[e], 12).toInt(), e + 1);
            QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[e], 14).toInt(),
                     int(blocks.count(e + 1)));
        }
    }
}

void TestParadoxWriter::deepPrimaryIndexOpensInPxlib()
{
    QTemporaryDir dir;
    ParadoxWriterOptions options;
    options.blockSizeKiB = 1;
    options.indexBlockSizeKiB = 1;
    ParadoxTableWriter writer(
        {{QStringLiteral("Id"), PxType::Long}, {QStringLiteral("Text"), PxType::Alpha, 36}}, 1,
        options);
    // A record is Long 4 plus Alpha 36, so 40 bytes. A 1 KiB block holds 25 of them after its
    // 6-byte header, and 20000 rows fill 800 data blocks. At 101 entries per index block, those
    // 800 leaf entries need 8 index blocks, which a single root block above them indexes.
    const int rows = 20000; // 25 a block: 800 blocks, 101 index entries a block: two levels
    // Rows go in with descending keys (i * 3 from 60000 down to 3), so the writer must sort them
    // before it can lay out blocks.
    for (int i = rows; i >= 1; --i)
        writer.appendRow({i * 3, QStringLiteral("row %1").arg(i)});
    writer.write(dir.path(), QStringLiteral("Deep"));

    const QByteArray px = readAll(dir.filePath(QStringLiteral("Deep.PX")));
    QCOMPARE(u16At(px, 0x1E), 1u);      // root
    QCOMPARE(int(quint8(px[0x20])), 2); // levels
    // The entry count covers both levels: 800 leaf entries plus 8 root entries.
    QCOMPARE(u32At(px, 0x06), 800u + 8u);

    PxlibTable table(dir.filePath(QStringLiteral("Deep.DB")));
    QVERIFY(table.isOpen());
    QVERIFY2(table.attachPrimaryIndex(dir.filePath(QStringLiteral("Deep.PX"))),
             qPrintable(table.errors().join('\n')));
    // pxlib warns when the upper level's counts do not add up to the lower level's.
    QVERIFY2(table.errors().isEmpty(), qPrintable(table.errors().join('\n')));

    // Each root entry names a leaf block whose first entry carries the same key.
    PxlibTable index(dir.filePath(QStringLiteral("Deep.PX")));
    const QList<QByteArray> entries = index.rawRecords();
    const QList<int> entryBlocks = index.recordBlocks();
    // The root, which is block 1, holds one entry per leaf index block, so there are 8.
    QCOMPARE(entryBlocks.count(1), 8);
    for (int e = 0; e < 8; ++e) {
        // In this index, with a 4-byte Long key, the child block number is at offset 4 and the
        // record count at offset 6.
        const int child = PxlibTable::decodeShort(index.doc(), entries[e], 4).toInt();
        const int firstOfChild = int(entryBlocks.indexOf(child));
        // A child found at position 0 would be the root block itself, so the position must be past
        // the root's entries.
        QVERIFY(firstOfChild > 0);
        QCOMPARE(entries[e].left(4), entries[firstOfChild].left(4));
        // Root counts are records, not entries: seven full leaves cover 101 * 25 = 2525 records
        // each, and the last covers 20000 - 7 * 2525 = 2325, which is 93 blocks of 25.
        QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[e], 6).toInt(),
                 e < 7 ? 101 * 25 : rows - 7 * 101 * 25);
    }
}

void TestParadoxWriter::appendedRecordsReadBackThroughPxlib()
{
    QTemporaryDir dir;
    ParadoxWriterOptions options;
    options.blockSizeKiB = 1;
    ParadoxTableWriter writer({{QStringLiteral("Id"), PxType::AutoInc},
                               {QStringLiteral("Produto"), PxType::Alpha, 36},
                               {QStringLiteral("Quantidade"), PxType::Number}},
                              1, options);
    // A record is AutoInc 4 plus Alpha 36 plus Number 8, so 48 bytes, and 1018 / 48 gives 21 per 1
    // KiB block. The 40 rows therefore leave 2 free slots in block 2.
    for (int i = 1; i <= 40; ++i) // 21 records a block: 21 + 19
        writer.appendRow({i, QStringLiteral("P%1").arg(i), 1.0});
    writer.write(dir.path(), QStringLiteral("Moves"));
    const QString path = dir.filePath(QStringLiteral("Moves.DB"));

    // Two into the room of the last block, the third into a new block at the end.
    ParadoxRecordAppender appender(path);
    QList<ParadoxRecordAppender::Appended> appended;
    for (int i = 41; i <= 43; ++i)
        appended << appender.append({QVariant(), QStringLiteral("P%1").arg(i), -double(i)});
    QCOMPARE(appended[0].block, 2);
    QCOMPARE(appended[1].block, 2);
    QVERIFY(!appended[1].newBlock);
    QCOMPARE(appended[2].block, 3);
    QVERIFY(appended[2].newBlock);
    QCOMPARE(appended[2].autoInc, 43u);

    const QByteArray head = readAll(path);
    // The header's count at 0x06 now covers all 43 records.
    QCOMPARE(u32At(head, 0x06), 43u);
    QCOMPARE(u16At(head, 0x0A), 3u); // blocks in use
    QCOMPARE(u16At(head, 0x0C), 3u); // blocks in the file
    QCOMPARE(u16At(head, 0x10), 3u); // last block
    // The AutoInc value kept at 0x49 has also advanced to 43.
    QCOMPARE(u32At(head, 0x49), 43u);
    // The appender grew the file by exactly one block after the 0x800-byte header.
    QCOMPARE(head.size(), 0x800 + 3 * 1024);

    PxlibTable table(path);
    QVERIFY(table.isOpen());
    QCOMPARE(table.recordCount(), 43);
    const QList<QVariantList> rows = table.rows();
    QCOMPARE(rows.size(), 43);
    for (int i = 41; i <= 43; ++i) {
        // The appended rows sit at the end in key order, with AutoInc numbers 41 to 43.
        QCOMPARE(rows[i - 1][0].toInt(), i);
        QCOMPARE(rows[i - 1][1].toByteArray(), QByteArray("P") + QByteArray::number(i));
        QCOMPARE(rows[i - 1][2].toDouble(), -double(i));
    }
    QCOMPARE(table.recordBlocks().last(), 3);
    // The primary index follows: pxlib checks that its counts add up to the table's records.
    QVERIFY2(table.attachPrimaryIndex(dir.filePath(QStringLiteral("Moves.PX"))),
             qPrintable(table.errors().join('\n')));
    QVERIFY2(table.errors().isEmpty(), qPrintable(table.errors().join('\n')));
    PxlibTable index(dir.filePath(QStringLiteral("Moves.PX")));
    const QList<QByteArray> entries = index.rawRecords();
    // The appender also updated the primary index: block 2's entry now counts 21 records, and a
    // third entry exists for the new block.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[1], 4).toInt(), 2);
    QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[1], 6).toInt(), 21);
    QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[2], 4).toInt(), 3);
    QCOMPARE(PxlibTable::decodeShort(index.doc(), entries[2], 6).toInt(), 1);

    // A key before the last one would break the table's order: refused, nothing written.
    const QByteArray before = readAll(path);
    // Key 7 is below the last key, 43; appending it would break order, so the call throws.
    QVERIFY_THROWS_EXCEPTION(Exception, appender.append({7, QStringLiteral("P7"), 1.0}));
    // The file bytes are unchanged, so the check that refused the row ran before anything was
    // written.
    QCOMPARE(readAll(path), before);
}

void TestParadoxWriter::compositeSecondaryIndexIsSortedWithHints()
{
    QTemporaryDir dir;
    ParadoxWriterOptions options;
    options.blockSizeKiB = 1;
    ParadoxTableWriter writer({{QStringLiteral("Codigo"), PxType::AutoInc},
                               {QStringLiteral("Inicio"), PxType::Timestamp},
                               {QStringLiteral("Final"), PxType::Timestamp},
                               {QStringLiteral("Titulo1"), PxType::Alpha, 30}},
                              1, options);
    // Builds a secondary index named Vigencia on Inicio and then Final.
    writer.addSecondaryIndex(
        {QStringLiteral("Vigencia"), {QStringLiteral("Inicio"), QStringLiteral("Final")}});
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    const int rows = 300;
    for (int i = 0; i < rows; ++i) {
        // Few distinct starts so that Final decides; some NULL starts sort first.
        const QVariant start = i % 17 == 0 ? QVariant() : QVariant(base.addDays((i * 7) % 5));
        // Final is a whole number of hours from 0 to 999 after the base time, so many rows differ
        // from each other.
        writer.appendRow({QVariant(), start, base.addSecs(qint64((i * 7919) % 1000) * 3600),
                          QStringLiteral("T%1").arg(i)});
    }
    const QStringList files = writer.write(dir.path(), QStringLiteral("TabelaPrecos"));
    // The writer produces the table, its primary index, and the secondary index pair, XG0 and YG0.
    QCOMPARE(files.size(), 4);

    PxlibTable table(dir.filePath(QStringLiteral("TabelaPrecos.DB")));
    const QList<QVariantList> dbRows = table.rows();
    const QList<int> dbBlocks = table.recordBlocks();
    QHash<qint64, int> blockOfKey;
    QHash<qint64, QVariantList> rowOfKey;
    for (int r = 0; r < dbRows.size(); ++r) {
        // Codigo is unique, so it identifies each row and the block it landed in, as pxlib read
        // them.
        blockOfKey[dbRows[r][0].toLongLong()] = dbBlocks[r];
        rowOfKey[dbRows[r][0].toLongLong()] = dbRows[r];
    }

    PxlibTable xg(dir.filePath(QStringLiteral("TabelaPrecos.XG0")));
    QVERIFY2(xg.isOpen(), qPrintable(xg.errors().join('\n')));
    QCOMPARE(xg.recordCount(), rows);
    QCOMPARE(xg.fields().size(), 4);
    // The XG0 holds the index fields, then the table key, then a block number pointing into the
    // table.
    QCOMPARE(xg.fields()[3].name, QByteArray("Blk Num"));
    const QByteArray xgHeader = readAll(dir.filePath(QStringLiteral("TabelaPrecos.XG0")));
    // Header bytes that must hold the values this table and this index give.
    QCOMPARE(int(quint8(xgHeader[0x04])), 8);
    QCOMPARE(int(quint8(xgHeader[0x15])), 2);
    QCOMPARE(u16At(xgHeader, 0x23), 3u);
    const QList<QByteArray> xRaw = xg.rawRecords();
    const QList<QVariantList> xRows = xg.rows();
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            QVERIFY(xRaw[r - 1].left(20) < xRaw[r].left(20));
        const qint64 key = xRows[r][2].toLongLong();
        QCOMPARE(xRows[r][0], rowOfKey[key][1]);
        QCOMPARE(xRows[r][1], rowOfKey[key][2]);
        // The stored block number must name the data block that really holds this row, so a reader
        // can go straight to it.
        QCOMPARE(xRows[r][3].toInt(), blockOfKey[key]);
    }

    PxlibTable yg(dir.filePath(QStringLiteral("TabelaPrecos.YG0")));
    QVERIFY2(yg.isOpen(), qPrintable(yg.errors().join('\n')));
    const QList<QByteArray> yRaw = yg.rawRecords();
    const QList<int> xBlocks = xg.recordBlocks();
    // YG0 has one entry per XG0 block, mirroring how the primary index covers data blocks.
    QCOMPARE(yRaw.size(), xBlocks.last());
    for (int e = 0; e < yRaw.size(); ++e) {
        // Each YG0 entry repeats the first 20 bytes of its XG0 block's first record; the short at
        // offset 22 counts that block's records.
        QCOMPARE(yRaw[e].left(20), xRaw[xBlocks.indexOf(e + 1)].left(20));
        QCOMPARE(PxlibTable::decodeShort(yg.doc(), yRaw[e], 22).toInt(), int(xBlocks.count(e + 1)));
    }
}

void TestParadoxWriter::manyLongFieldNamesGrowTheHeader()
{
    QTemporaryDir dir;
    QList<ParadoxFieldDef> fields;
    QVariantList row;
    for (int i = 0; i < 255; ++i) {
        // Each name is exactly 25 characters, the longest accepted. With 255 of them, the names
        // alone take well over 0x800 bytes.
        fields.append({QStringLiteral("Campo numero %1 com nome").arg(i, 3, 10, QLatin1Char('0')),
                       PxType::Short});
        row.append(i);
    }
    ParadoxWriterOptions options;
    options.blockSizeKiB = 1;
    ParadoxTableWriter writer(fields, 1, options);
    writer.appendRow(row);
    writer.write(dir.path(), QStringLiteral("wide"));

    const QByteArray h = readAll(dir.filePath(QStringLiteral("wide.DB")));
    const int headerSize = int(u16At(h, 0x02));
    // The header must grow past 0x800, but only in whole multiples of 0x800.
    QVERIFY(headerSize > 0x800 && headerSize % 0x800 == 0);
    // The used part of the header, recorded at 0x51, must fit within the header size.
    QVERIFY(int(u16At(h, 0x51)) <= headerSize);
    PxlibTable table(dir.filePath(QStringLiteral("wide.DB")));
    QVERIFY(table.isOpen());
    QCOMPARE(table.fields().size(), 255);
    QCOMPARE(table.fields().last().name, QByteArray("Campo numero 254 com nome"));
    // A single row reads back with its last Short intact, which shows that the data block starts
    // where the grown header says it does.
    QCOMPARE(table.rows().first().last(), QVariant(qint64(254)));
}

void TestParadoxWriter::passwordChecksumSitsWhereTheVersionKeepsIt_data()
{
    QTest::addColumn<ParadoxFileVersion>("version");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("3.5") << ParadoxFileVersion::Paradox3_5 << QByteArray("segredo");
    QTest::newRow("5") << ParadoxFileVersion::Paradox5 << QByteArray("segredo");
    QTest::newRow("7") << ParadoxFileVersion::Paradox7 << QByteArray("2718203");
    QTest::newRow("7 plain") << ParadoxFileVersion::Paradox7 << QByteArray();
}

void TestParadoxWriter::passwordChecksumSitsWhereTheVersionKeepsIt()
{
    QFETCH(ParadoxFileVersion, version);
    QFETCH(QByteArray, password);
    QTemporaryDir dir;
    ParadoxWriterOptions options;
    options.version = version;
    options.password = password;
    ParadoxTableWriter writer(
        {{QStringLiteral("A"), PxType::Number}, {QStringLiteral("B"), PxType::Alpha, 30}}, 0,
        options);
    writer.appendRow({1.0, QStringLiteral("Test 1")});
    writer.write(dir.path(), QStringLiteral("t"));
    const QByteArray h = readAll(dir.filePath(QStringLiteral("t.DB")));
    // A plain table uses the checksum of no password; the comparisons below are written to handle
    // both plain and encrypted cases.
    const quint32 key = passwordChecksum(password);
    const bool longHeader = version >= ParadoxFileVersion::Paradox5;
    // Paradox 5 and later keep a fixed value at 0x25 and move the checksum to 0x5C. Version 3.5
    // keeps the checksum at 0x25 itself.
    QCOMPARE(u32At(h, 0x25), longHeader ? 0xFF00FF00u : key);
    if (longHeader)
        QCOMPARE(u32At(h, 0x5C), key);
    // The word at 0x3E holds 0 for an encrypted table and a fixed value otherwise.
    QCOMPARE(u16At(h, 0x3E), key ? 0u : 0x0F1Fu);
    // 3.5: the names end six zero bytes before the used length (0x51).
    const int used = int(u16At(h, 0x51));
    // The used header ends differently by version: after the last field name "B" with zero padding
    // in 3.5, and after that fixed string in 5 and later.
    if (!longHeader)
        QCOMPARE(h.mid(used - 8, 8), QByteArray("B\0\0\0\0\0\0\0", 8));
    else
        QCOMPARE(h.mid(used - 9, 9), QByteArray("DBWINUS0\0", 9));
    // Default block size and one row: the file is the header plus one data block.
    QCOMPARE(h.size(), 0x800 + options.blockSizeKiB * 1024);
}

// AREACODES was written by Paradox 7 (16 KiB blocks, a named case-insensitive index on State).
// Feeding its rows to our writer with the same layout must give the same bytes wherever the
// format is understood: header fields, descriptors and names, blocks, index entries.
void TestParadoxWriter::rewritingParadoxTableGivesParadoxBytes()
{
    // The fixture directory comes from the environment. If it is unset, the open below fails and
    // the message prints the path that was tried.
    const QString fixtures = qEnvironmentVariable("TARIFEX_FIXTURES");
    const QString original = fixtures + QStringLiteral("/db/AREACODES");
    PxlibTable source(original + QStringLiteral(".DB"));
    QVERIFY2(source.isOpen(), qPrintable(original));
    const QList<QByteArray> raw = source.rawRecords();
    // The Paradox-written table must still hold its 370 records.
    QCOMPARE(raw.size(), 370);

    QTemporaryDir dir;
    ParadoxWriterOptions options;
    options.blockSizeKiB = 16;
    options.indexBlockSizeKiB = 2;
    // Paradox wrote this name into its header, so the header is set to match.
    options.headerTableName = QStringLiteral("resttemp.DB");
    ParadoxTableWriter writer({{QStringLiteral("AC"), PxType::Alpha, 5},
                               {QStringLiteral("State"), PxType::Alpha, 3},
                               {QStringLiteral("Cities"), PxType::Alpha, 157}},
                              1, options);
    // The third member requests the case-insensitive variant the original used.
    writer.addSecondaryIndex({QStringLiteral("ste"), {QStringLiteral("State")}, true});
    for (const QByteArray& r : raw) {
        QVariantList row;
        // Cuts each raw 165-byte record into its fields at 0-5, 5-8 and 8-165. fromLatin1 on
        // constData stops at the first zero byte, which drops the padding.
        for (auto [at, len] : {std::pair{0, 5}, {5, 3}, {8, 157}})
            row.append(QString::fromLatin1(r.mid(at, len).constData()));
        writer.appendRow(row);
    }
    writer.write(dir.path(), QStringLiteral("AREACODES"));

    // Each range is half-open [from, to). The lambda stops at the first differing range and
    // reports both sides in hex. An empty result means every range matched.
    auto compareRanges = [](const QByteArray& mine, const QByteArray& theirs,
                            const QList<std::pair<int, int>>& ranges, const char* what) {
        for (auto [from, to] : ranges) {
            if (mine.mid(from, to - from) != theirs.mid(from, to - from))
                return QStringLiteral("%1 bytes 0x%2..0x%3: ours %4, Paradox %5")
                    .arg(QLatin1String(what))
                    .arg(from, 0, 16)
                    .arg(to, 0, 16)
                    .arg(QString::fromLatin1(mine.mid(from, to - from).toHex(' ')),
                         QString::fromLatin1(theirs.mid(from, to - from).toHex(' ')));
        }
        return QString();
    };
    // Blocks: header (6 bytes) and the records it counts; bytes after them are junk.
    auto compareBlocks = [](const QByteArray& mine, const QByteArray& theirs, int blockSize,
                            int recordSize) {
        // Both files share one header size, read from Paradox's copy at 0x02; a difference shows
        // up in the block counts or header ranges.
        const int header = int(u16At(theirs, 0x02));
        if ((mine.size() - header) / blockSize != (theirs.size() - header) / blockSize)
            return QStringLiteral("block counts differ");
        for (int at = header; at < theirs.size(); at += blockSize) {
            // Read as signed, the word at +4 is the offset of the last record. 6 + last +
            // recordSize is then the meaningful length: for three 165-byte records, last = 330
            // gives 6 + 330 + 165 = 501 bytes.
            const int last = qint16(u16At(theirs, at + 4));
            const int used = 6 + last + recordSize;
            if (mine.mid(at, used) != theirs.mid(at, used))
                return QStringLiteral("block at 0x%1 differs").arg(at, 0, 16);
        }
        return QString();
    };
    const QByteArray db = readAll(dir.filePath(QStringLiteral("AREACODES.DB")));
    const QByteArray theirDb = readAll(original + QStringLiteral(".DB"));
    // Skipped: 0x12 and 0x2D/0x2E (counters), 0x16/0x30/0x40 (memory pointers), 0x60 (time),
    // 0x70 (counter), and the pointer slots after the descriptors.
    QString diff = compareRanges(db, theirDb,
                                 {{0x00, 0x12},
                                  {0x14, 0x16},
                                  {0x1E, 0x2D},
                                  {0x38, 0x40},
                                  {0x48, 0x60},
                                  {0x64, 0x70},
                                  {0x72, 0x7E},
                                  {0xB8, 0x1B2}},
                                 "DB header");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // Data blocks are 16 KiB and a record is 5 + 3 + 157 = 165 bytes.
    diff = compareBlocks(db, theirDb, 16384, 165);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    const QByteArray px = readAll(dir.filePath(QStringLiteral("AREACODES.PX")));
    const QByteArray theirPx = readAll(original + QStringLiteral(".PX"));
    diff = compareRanges(px, theirPx, {{0x00, 0x12}, {0x1E, 0x2A}, {0x38, 0x40}, {0x51, 0x5A}},
                         "PX header");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The PX table name is compared whole; the DB header range 0xB8..0x1B2 above covers the
    // descriptors and names.
    diff = compareRanges(px, theirPx, {{0x5E, 0x163}}, "PX table name");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = compareBlocks(px, theirPx, 2048, 11);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    const QByteArray xg = readAll(dir.filePath(QStringLiteral("AREACODES.XG0")));
    const QByteArray theirXg = readAll(original + QStringLiteral(".XG0"));
    // Its table name differs ("areacodes.XG0", after a rename): names from 0x193 on. Byte 0x2C
    // (0xFF there, unknown) is left out.
    diff = compareRanges(xg, theirXg,
                         {{0x00, 0x12},
                          {0x14, 0x16},
                          {0x1E, 0x2C},
                          {0x38, 0x40},
                          {0x48, 0x60},
                          {0x64, 0x70},
                          {0x72, 0x7E},
                          {0x193, 0x1B7}},
                         "XG0 header");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // XG0 records hold State, then AC, then a block number.
    diff = compareBlocks(xg, theirXg, 16384, 10);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    const QByteArray yg = readAll(dir.filePath(QStringLiteral("AREACODES.YG0")));
    const QByteArray theirYg = readAll(original + QStringLiteral(".YG0"));
    diff = compareRanges(yg, theirYg, {{0x00, 0x12}, {0x1E, 0x2A}, {0x38, 0x40}, {0x51, 0x5C}},
                         "YG0 header");
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = compareBlocks(yg, theirYg, 2048, 14);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestParadoxWriter::rejectsInvalidInput_data()
{
    // Each row names a case in the map below and the text its error message must contain.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("Alpha longer than the field") << "alpha"
                                                 << "does not fit in A5";
    QTest::newRow("character outside Windows-1252") << "unencodable"
                                                    << "outside Windows-1252";
    QTest::newRow("Short out of range") << "short"
                                        << "out of range";
    QTest::newRow("Long at the NULL pattern") << "longmin"
                                              << "out of range";
    // A string for a Number field is refused even when it reads as a number.
    QTest::newRow("text for a number") << "wrongtype"
                                       << "does not fit a field of type N";
    QTest::newRow("wrong number of values") << "count"
                                            << "has 1 values for 2 fields";
    // Duplicate keys surface only when write() sorts, so this case has to write.
    QTest::newRow("duplicate key") << "dupkey"
                                   << "Key violation";
    QTest::newRow("memo longer than its leader") << "memo"
                                                 << "no .MB file";
    QTest::newRow("duplicate field name") << "dupname"
                                          << "appears twice";
    QTest::newRow("field name too long") << "longname"
                                         << "1 to 25 characters";
    QTest::newRow("type unknown to version 3.5") << "oldtype"
                                                 << "does not exist in file version";
    QTest::newRow("record larger than a block") << "bigrecord"
                                                << "does not fit in a 1024-byte";
    QTest::newRow("secondary index on unkeyed table") << "unkeyedindex"
                                                      << "only a keyed table";
    QTest::newRow("index on unknown field") << "indexfield"
                                            << "no field 'Nope'";
    QTest::newRow("too many blocks") << "blocks"
                                     << "Choose larger blocks";
    QTest::newRow("BLOB as key") << "blobkey"
                                 << "cannot be part of a key";
    QTest::newRow("block size not offered") << "blocksize"
                                            << "is not one of";
    QTest::newRow("character outside code page 437") << "unencodable437"
                                                     << "outside code page 437";
    QTest::newRow("code page without a table") << "codepage"
                                               << "not one a table can be written in";
}

// Runs the named case, which must throw Exception with the expected text. Returning normally fails
// the test.
void TestParadoxWriter::rejectsInvalidInput()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QList<ParadoxFieldDef> two = {{QStringLiteral("K"), PxType::Alpha, 5},
                                        {QStringLiteral("N"), PxType::Number}};
    const QMap<QString, std::function<void()>> cases = {
        {"alpha",
         [&] {
             // "123456" is six characters for an A5 field.
             ParadoxTableWriter(two, 1).appendRow({QStringLiteral("123456"), 1});
         }},
        {"unencodable",
         [&] {
             ParadoxTableWriter(two, 1).appendRow({QStringLiteral("ĉ"), 1});
         }},
        {"short",
         [&] {
             // 40000 exceeds the Short maximum of 32767.
             ParadoxTableWriter({{QStringLiteral("S"), PxType::Short}}, 0).appendRow({40000});
         }},
        {"longmin",
         [&] {
             // This value is refused even though it fits 32 bits, because the format reserves it
             // for NULL.
             ParadoxTableWriter({{QStringLiteral("L"), PxType::Long}}, 0)
                 .appendRow({qint64(-2147483648LL)});
         }},
        {"wrongtype",
         [&] {
             ParadoxTableWriter(two, 1).appendRow({QStringLiteral("a"), QStringLiteral("1")});
         }},
        {"count", [&] { ParadoxTableWriter(two, 1).appendRow({QStringLiteral("a")}); }},
        {"dupkey",
         [&] {
             ParadoxTableWriter w(two, 1);
             w.appendRow({QStringLiteral("a"), 1});
             w.appendRow({QStringLiteral("b"), 2});
             // The third row repeats key "a"; the two rows before it make the duplicate
             // non-adjacent in append order.
             w.appendRow({QStringLiteral("a"), 3});
             w.write(dir.path(), QStringLiteral("t"));
         }},
        {"memo",
         [&] {
             ParadoxTableWriter({{QStringLiteral("M"), PxType::Memo, 15}}, 0)
                 .appendRow({QStringLiteral("more than five")});
         }},
        {"dupname",
         [&] {
             // "A" and "a" count as the same name, so field names compare without regard to case.
             ParadoxTableWriter(
                 {{QStringLiteral("A"), PxType::Number}, {QStringLiteral("a"), PxType::Number}}, 0);
         }},
        {"longname",
         [&] {
             // 26 characters, one more than the limit.
             ParadoxTableWriter({{QString(26, QLatin1Char('x')), PxType::Number}}, 0);
         }},
        {"oldtype",
         [&] {
             ParadoxWriterOptions o;
             o.version = ParadoxFileVersion::Paradox3_5;
             ParadoxTableWriter({{QStringLiteral("L"), PxType::Long}}, 0, o);
         }},
        {"bigrecord",
         [&] {
             ParadoxWriterOptions o;
             o.blockSizeKiB = 1;
             // Five Alpha 255 fields make a 1275-byte record, more than a 1 KiB block can hold.
             ParadoxTableWriter({{QStringLiteral("A"), PxType::Alpha, 255},
                                 {QStringLiteral("B"), PxType::Alpha, 255},
                                 {QStringLiteral("C"), PxType::Alpha, 255},
                                 {QStringLiteral("D"), PxType::Alpha, 255},
                                 {QStringLiteral("E"), PxType::Alpha, 255}},
                                0, o);
         }},
        {"unkeyedindex",
         [&] {
             ParadoxTableWriter(two, 0).addSecondaryIndex({QStringLiteral("i"), {"N"}});
         }},
        {"indexfield",
         [&] {
             ParadoxTableWriter(two, 1).addSecondaryIndex({QStringLiteral("i"), {"Nope"}});
         }},
        {"blocks",
         [&] {
             ParadoxWriterOptions o;
             o.blockSizeKiB = 1;
             // Three Alpha 255 fields make 765 bytes, one record per 1 KiB block. 65536 rows then
             // need 65536 blocks, one more than the header's 16-bit block counts can hold.
             ParadoxTableWriter w({{QStringLiteral("A"), PxType::Alpha, 255},
                                   {QStringLiteral("B"), PxType::Alpha, 255},
                                   {QStringLiteral("C"), PxType::Alpha, 255}},
                                  0, o);
             for (int i = 0; i < 65536; ++i)
                 w.appendRow({QVariant(), QVariant(), QVariant()});
             w.write(dir.path(), QStringLiteral("t"));
         }},
        {"blobkey",
         [&] {
             ParadoxTableWriter({{QStringLiteral("B"), PxType::Blob, 10}}, 1);
         }},
        {"unencodable437",
         [&] {
             ParadoxWriterOptions o;
             o.codePage = 437;
             // Code page 437 has no euro sign, so this text cannot be encoded.
             ParadoxTableWriter(two, 1, o).appendRow({QStringLiteral("€"), 1});
         }},
        {"codepage",
         [&] {
             ParadoxWriterOptions o;
             o.codePage = 932;
             ParadoxTableWriter(two, 1, o);
         }},
        {"blocksize",
         [&] {
             ParadoxWriterOptions o;
             // 3 KiB is not one of the offered block sizes.
             o.blockSizeKiB = 3;
             ParadoxTableWriter(two, 1, o);
         }},
    };
    // A misspelt row name fails here rather than passing by calling nothing.
    QVERIFY(cases.contains(name));
    try {
        cases[name]();
        QFAIL("no error raised");
    } catch (const Exception& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestParadoxWriter)
#include "tst_paradoxwriter.moc"
