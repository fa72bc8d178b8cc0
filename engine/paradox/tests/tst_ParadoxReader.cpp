// The reader over every fixture written by Paradox, over index headers, and over memo files.
#include "EDBEngineError.h"
#include "ParadoxCipher.h"
#include "ParadoxCodePages.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestValues.h"
#include "ParadoxTestWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

QString fieldsOf(const TableHeader& h)
{
    static const QHash<PxType, QString> letters = {
        {PxType::Alpha, "A"},   {PxType::Date, "D"},      {PxType::Short, "S"},
        {PxType::Long, "I"},    {PxType::Money, "$"},     {PxType::Number, "N"},
        {PxType::Logical, "L"}, {PxType::Memo, "M"},      {PxType::Blob, "B"},
        {PxType::FmtMemo, "F"}, {PxType::Ole, "O"},       {PxType::Graphic, "G"},
        {PxType::Time, "T"},    {PxType::Timestamp, "@"}, {PxType::AutoInc, "+"},
        {PxType::BCD, "#"},     {PxType::Bytes, "Y"}};
    QStringList out;
    for (const FieldInfo& f : h.fields)
        out << f.name + QLatin1Char(' ') + letters.value(f.type) + QString::number(f.sizeByte);
    return out.join(QStringLiteral(", "));
}

QString rowOf(const TableData& t, qsizetype r)
{
    QVariantList row;
    for (int c = 0; c < t.header.fields.size(); ++c)
        row << t.value(c, r);
    return showRow(row);
}

} // namespace

class TestParadoxReader : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void fixtureHeaders_data();
    void fixtureHeaders();
    void indexHeaders_data();
    void indexHeaders();
    void secondaryIndexesOfFixtures();
    void chooseIndex_data();
    void chooseIndex();
    void memoValues_data();
    void memoValues();
    void memoWithoutMbFileReadsNull();
    void damagedMbFileReadsNull_data();
    void damagedMbFileReadsNull();
    void writtenTablesReadBack_data();
    void writtenTablesReadBack();
    void chainOutOfPhysicalOrder_data();
    void chainOutOfPhysicalOrder();
    void fileEndingInsideItsLastBlock_data();
    void fileEndingInsideItsLastBlock();
    void emptyTable();
    void orderOfTextColumn();
    void textOfEveryShape();
};

void TestParadoxReader::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("rows"); // the first rows, in chain order

    QTest::newRow("encrypted.db") << "encrypt/encrypted.db"
                                  << "Id +4, Text A30" << 4
                                  << QStringList{R"x(1|"Value 1")x", R"x(2|"Value 2")x",
                                                 R"x(3|"Value 3")x", R"x(4|"Last one")x"};
    QTest::newRow("encrypted35.db")
        << "encrypt/encrypted35.db"
        << "A N8, B A30" << 2 << QStringList{R"x(1|"Test 1")x", R"x(2|"Test2")x"};
    QTest::newRow("bcd.db") << "fields/bcd.db"
                            << "A #2, B #0, C #32" << 3
                            << QStringList{"1.23|1|0.123", "-1.23|-1|-0.123", "0|NULL|0.9999"};
    QTest::newRow("bytes.db") << "fields/bytes.db"
                              << "BYTES Y255" << 1
                              << QStringList{"0x3100320033" + QString(500, QLatin1Char('0'))};
    const QStringList dates{"2018-01-01", "2018-02-01", "2018-01-02"};
    QTest::newRow("date35.db") << "fields/date35.db"
                               << "DATE D4" << 3 << dates;
    QTest::newRow("date4.db") << "fields/date4.db"
                              << "DATE D4" << 3 << dates;
    QTest::newRow("date5.db") << "fields/date5.db"
                              << "DATE D4, TIME T4" << 3
                              << QStringList{"2018-01-01|10:00:00.000", "2018-02-01|10:30:00.000",
                                             "2018-01-02|09:25:25.000"};
    QTest::newRow("date7.db") << "fields/date7.db"
                              << "DATE D4, TIME T4" << 5
                              << QStringList{"2018-01-01|10:00:00.000", "2018-02-01|10:30:00.000",
                                             "2018-01-02|09:25:25.000", "NULL|10:00:00.000",
                                             "2018-01-01|NULL"};
    QTest::newRow("logical.db") << "fields/logical.db"
                                << "BOOL L1" << 4 << QStringList{"true", "false", "true", "true"};
    QTest::newRow("long.db") << "fields/long.db"
                             << "Id +4, LONG I4" << 3 << QStringList{"1|1", "2|2", "3|NULL"};
    QTest::newRow("time.db") << "fields/time.db"
                             << "Time T4" << 3
                             << QStringList{"01:00:01.000", "NULL", "03:00:03.000"};
    QTest::newRow("timestamp.db") << "fields/timestamp.db"
                                  << "Timestamp @8" << 2
                                  << QStringList{"NULL", "2020-02-01T01:00:01.000"};
    QTest::newRow("CUSTOMER.DB")
        << "db/CUSTOMER.DB"
        << "CustNo +4, FirstName A51, LastName A50, EMail A100, Street A30, City A15, "
           "State/Prov A20, Zip/Postal Code A10, Comments M110, DateEntered D4"
        << 20
        << QStringList{
               R"x(1|"Luke"|"Justice"|"luke@fun.com"|"4-976 Sugarloaf Hwy"|"Santa Cruz"|"CA"|"94766"|"Small comment (less 100 symbols)"|1996-02-02)x",
               // Rows 1 and 2 keep their memo in CUSTOMER.MB, which is not among the fixtures.
               R"x(2|"Frank"|"Mallory"|"fmallory@freeport.org"|"PO Box Z-547"|"Los Gatos"|"CA"|"94766"|NULL|1996-02-16)x",
               R"x(3|"Lewis"|"Petzold"|"lpetzold@earthenwear.com"|"1 Neptune Lane"|"Santa Cruz"|"CA"|"94766"|NULL|1996-03-16)x"};
    QTest::newRow("AREACODES.DB")
        << "db/AREACODES.DB"
        << "AC A5, State A3, Cities A157" << 370
        << QStringList{R"x("201"|"NJ"|"Hackensack, Jersey City (201/551 overlay)")x",
                       R"x("202"|"DC"|"Washington D.C.")x",
                       R"x("203"|"CT"|"New Haven, Stamford, southwestern")x"};
    QTest::newRow("ROMAN8.db") << "db/ROMAN8.db"
                               << "A A20" << 1 << QStringList{QStringLiteral("\"Š½ƒ¶\"")};
}

void TestParadoxReader::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, fields);
    QFETCH(int, records);
    QFETCH(QStringList, rows);
    const auto t = TableReader::read(fixturePath(file));
    QCOMPARE(fieldsOf(t->header), fields);
    QCOMPARE(t->rowCount, records);
    QVERIFY2(t->warnings.isEmpty(), qPrintable(t->warnings.join('\n')));
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(rowOf(*t, r), rows[r]);
}

void TestParadoxReader::fixtureHeaders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("keyFields");
    QTest::addColumn<QByteArray>("tableName");
    QTest::addColumn<QByteArray>("sortOrderName");
    QTest::addColumn<int>("changeCount2");

    QTest::newRow("encrypted.db") << "encrypt/encrypted.db" << 0x0B << 2 << 850
                                  << quint32(0x0A25E09A) << 34 << 2048 << 0
                                  << QByteArray("resttemp.DB") << QByteArray("ascii") << 133;
    QTest::newRow("encrypted35.db")
        << "encrypt/encrypted35.db" << 0x04 << 2 << 850 << quint32(0x0A25E09A) << 38 << 2048 << 0
        << QByteArray("encrypted35.db") << QByteArray() << 130;
    QTest::newRow("long.db") << "fields/long.db" << 0x0B << 0 << 850 << quint32(0) << 8 << 2048 << 1
                             << QByteArray("long.db") << QByteArray("ascii") << 232;
    QTest::newRow("logical.db") << "fields/logical.db" << 0x0B << 2 << 1252 << quint32(0) << 1
                                << 2048 << 0 << QByteArray("resttemp.DB") << QByteArray("ANSII850")
                                << 131;
    QTest::newRow("time.db") << "fields/time.db" << 0x0B << 2 << 1252 << quint32(0) << 4 << 2048
                             << 0 << QByteArray("time.db") << QByteArray("DBWINWE0") << 232;
    QTest::newRow("AREACODES.DB") << "db/AREACODES.DB" << 0x0C << 0 << 1252 << quint32(0) << 165
                                  << 16384 << 1 << QByteArray("resttemp.DB")
                                  << QByteArray("DBWINUS0") << 132;
    QTest::newRow("ROMAN8.db") << "db/ROMAN8.db" << 0x09 << 2 << romanEightCodePage << quint32(0)
                               << 20 << 2048 << 0 << QByteArray("sql-link-roman8.db")
                               << QByteArray("BLROM800") << 174;
}

void TestParadoxReader::fixtureHeaders()
{
    QFETCH(QString, file);
    const TableHeader h = TableReader::readHeader(fixturePath(file), FileKind::Table);
    QTEST(h.version, "version");
    QTEST(h.fileType, "fileType");
    QTEST(h.codec.codePage(), "codePage");
    QTEST(h.key, "key");
    QTEST(h.recordSize, "recordSize");
    QTEST(h.blockSize, "blockSize");
    QTEST(h.keyFields, "keyFields");
    QTEST(h.tableName, "tableName");
    QTEST(h.sortOrderName, "sortOrderName");
    QTEST(h.changeCount2, "changeCount2");
}

void TestParadoxReader::indexHeaders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("root");
    QTest::addColumn<int>("levels");
    const int primary = int(FileKind::PrimaryIndex), data = int(FileKind::SecondaryData),
              tree = int(FileKind::SecondaryTree);
    QTest::newRow("CUSTOMER.PX") << "db/CUSTOMER.PX" << primary << " +4" << 10 << 4 << 1 << 1;
    QTest::newRow("AREACODES.PX") << "db/AREACODES.PX" << primary << " A5" << 11 << 4 << 1 << 1;
    QTest::newRow("long.px") << "fields/long.px" << primary << " +4" << 10 << 1 << 1 << 1;
    QTest::newRow("CUSTOMER.Y06") << "db/CUSTOMER.Y06" << tree << " A15,  +4" << 25 << 1 << 1 << 1;
    QTest::newRow("AREACODES.YG0") << "db/AREACODES.YG0" << tree << " A3,  A5" << 14 << 1 << 1 << 1;
    QTest::newRow("CUSTOMER.X06") << "db/CUSTOMER.X06" << data << "City A15, CustNo +4, Blk Num S2"
                                  << 21 << 20 << 0 << 0;
    QTest::newRow("AREACODES.XG0")
        << "db/AREACODES.XG0" << data << "State A3, AC A5, Blk Num S2" << 10 << 370 << 0 << 0;
}

void TestParadoxReader::indexHeaders()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    const TableHeader h = TableReader::readHeader(fixturePath(file), FileKind(kind));
    QTEST(fieldsOf(h), "fields");
    QTEST(h.recordSize, "recordSize");
    QTEST(int(h.numRecords), "records");
    QTEST(h.indexRoot, "root");
    QTEST(h.indexLevels, "levels");
}

void TestParadoxReader::secondaryIndexesOfFixtures()
{
    const QString customer = fixturePath("db/CUSTOMER.DB");
    const auto c = indexesOf(customer, TableReader::readHeader(customer, FileKind::Table));
    QCOMPARE(c.size(), 2);
    QVERIFY(c[0].primary);
    QCOMPARE(c[0].fields, QList<int>{0});
    QVERIFY(c[1].path.endsWith("CUSTOMER.X06"));
    QCOMPARE(c[1].fields, QList<int>{5}); // City
    QVERIFY(c[1].maintained);
    QVERIFY(!c[1].caseInsensitive);
    QVERIFY(!c[1].descending);

    const QString areas = fixturePath("db/AREACODES.DB");
    const auto a = indexesOf(areas, TableReader::readHeader(areas, FileKind::Table));
    QCOMPARE(a.size(), 2);
    QCOMPARE(a[1].fields, QList<int>{1}); // State
    QCOMPARE(a[1].name, QByteArray("ste"));
    QVERIFY(a[1].caseInsensitive);
}

void TestParadoxReader::chooseIndex_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<int>>("chosen"); // empty: no index
    QTest::newRow("secondary") << "db/CUSTOMER.DB" << QStringList{"City"} << QList<int>{5};
    QTest::newRow("case of names") << "db/CUSTOMER.DB" << QStringList{"city"} << QList<int>{5};
    QTest::newRow("primary") << "db/CUSTOMER.DB" << QStringList{"CustNo"} << QList<int>{0};
    QTest::newRow("no index") << "db/CUSTOMER.DB" << QStringList{"LastName"} << QList<int>{};
    QTest::newRow("unknown field") << "db/CUSTOMER.DB" << QStringList{"Nope"} << QList<int>{};
    QTest::newRow("named") << "db/AREACODES.DB" << QStringList{"State"} << QList<int>{1};
    QTest::newRow("longer than index")
        << "db/AREACODES.DB" << QStringList{"State", "AC"} << QList<int>{};
}

void TestParadoxReader::chooseIndex()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, chosen);
    const QString path = fixturePath(table);
    const TableHeader h = TableReader::readHeader(path, FileKind::Table);
    const auto index = tfx::paradox::chooseIndex(indexesOf(path, h), h, fields);
    QCOMPARE(index ? index->fields : QList<int>{}, chosen);
}

void TestParadoxReader::memoValues_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("plain") << QByteArray();
    QTest::newRow("encrypted") << QByteArray("segredo");
}

void TestParadoxReader::memoValues()
{
    QFETCH(QByteArray, password);
    QTemporaryDir dir;
    TestTable t;
    t.password = password;
    t.fields = {{"Id", PxType::Long, 0},
                {"Notes", PxType::Memo, 20},
                {"Photo", PxType::Graphic, 10},
                {"Data", PxType::Blob, 15}};
    const QString medium = QString(300, QLatin1Char('m')) + QStringLiteral("ção");
    const QByteArray large(9000, 'L');
    t.rows = {{1, QStringLiteral("short ção"), QVariant(), QByteArray("abc")},
              {2, medium, QByteArray(5000, 'G'), large},
              {3, QVariant(), QVariant(), QVariant()}};
    writeTable(dir.path(), "memo", t);
    QVERIFY(QFile::exists(dir.filePath("memo.MB")));
    const auto data = TableReader::read(dir.filePath("memo.DB"));
    QCOMPARE(data->value(1, 0).toString(), QStringLiteral("short ção"));
    QCOMPARE(data->value(3, 0).toByteArray(), QByteArray("abc"));
    QCOMPARE(data->value(1, 1).toString(), medium);
    QCOMPARE(data->value(2, 1).toByteArray(), QByteArray(5000, 'G'));
    QCOMPARE(data->value(3, 1).toByteArray(), large);
    QVERIFY(data->value(1, 2).isNull());
    QVERIFY(data->value(3, 2).isNull());
}

void TestParadoxReader::memoWithoutMbFileReadsNull()
{
    QTemporaryDir dir;
    TestTable t;
    t.fields = {{"Notes", PxType::Memo, 20}};
    t.rows = {{QStringLiteral("fits")}, {QString(500, QLatin1Char('x'))}};
    writeTable(dir.path(), "memo", t);
    QVERIFY(QFile::remove(dir.filePath("memo.MB")));
    const auto data = TableReader::read(dir.filePath("memo.DB"));
    QCOMPARE(data->value(0, 0).toString(), QStringLiteral("fits"));
    QVERIFY(data->value(0, 1).isNull());
}

void TestParadoxReader::damagedMbFileReadsNull_data()
{
    QTest::addColumn<int>("offset"); // -1: truncate to the header
    QTest::addColumn<int>("byte");
    QTest::newRow("truncated") << -1 << 0;
    QTest::newRow("header type") << 0 << 7;
    QTest::newRow("block type") << 4096 << 9;
    QTest::newRow("entry chunks") << 4096 + 12 + 5 * 0x3F + 1 << 200;
    QTest::newRow("entry offset") << 4096 + 12 + 5 * 0x3F << 255;
    QTest::newRow("own block length") << 8192 + 3 << 0x77;
    QTest::newRow("own block units") << 8192 + 1 << 0;
}

void TestParadoxReader::damagedMbFileReadsNull()
{
    QFETCH(int, offset);
    QFETCH(int, byte);
    QTemporaryDir dir;
    TestTable t;
    t.fields = {{"Notes", PxType::Memo, 20}};
    t.rows = {{QString(500, QLatin1Char('x'))}, {QString(7000, QLatin1Char('y'))}};
    writeTable(dir.path(), "memo", t);
    QByteArray mb = readFile(dir.filePath("memo.MB"));
    if (offset < 0)
        mb.truncate(4096);
    else
        mb[offset] = char(byte);
    writeFile(dir.filePath("memo.MB"), mb);
    const auto data = TableReader::read(dir.filePath("memo.DB"));
    const bool firstDamaged = offset < 0 || offset == 0 || (offset >= 4096 && offset < 8192);
    const bool secondDamaged = offset < 0 || offset == 0 || offset >= 8192;
    QCOMPARE(data->value(0, 0).isNull(), firstDamaged);
    QCOMPARE(data->value(0, 1).isNull(), secondDamaged);
}

void TestParadoxReader::writtenTablesReadBack_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("recordsPerBlock");
    QTest::newRow("7.x") << 0x0C << QByteArray() << 0;
    QTest::newRow("5.x encrypted") << 0x0B << QByteArray("segredo") << 0;
    QTest::newRow("3.5 encrypted, small blocks") << 0x04 << QByteArray("abc") << 3;
    QTest::newRow("4.x, one per block") << 0x09 << QByteArray() << 1;
}

void TestParadoxReader::writtenTablesReadBack()
{
    QFETCH(int, version);
    QFETCH(QByteArray, password);
    QFETCH(int, recordsPerBlock);
    QTemporaryDir dir;
    TestTable t;
    t.version = version;
    t.password = password;
    t.recordsPerBlock = recordsPerBlock;
    t.codePage = version < 5 ? 0 : 1252;
    t.fields = {{"Produto", PxType::Alpha, 15}, {"Qtd", PxType::Number, 0},
                {"Ativo", PxType::Logical, 0},  {"Quando", PxType::Timestamp, 0},
                {"N", PxType::Short, 0},        {"Preco", PxType::Money, 0},
                {"Bcd", PxType::BCD, 2}};
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        const QDateTime when(QDate(2020, 1, 1 + i), QTime(12, 0));
        t.rows << QVariantList{QStringLiteral("Peça %1").arg(i),
                               i * 1.5,
                               i % 2 == 0,
                               when,
                               i - 5,
                               i * 10.25,
                               -i * 0.5};
        expected << QStringLiteral("\"Peça %1\"|%2|%3|%4|%5|%6|%7")
                        .arg(i)
                        .arg(QString::number(i * 1.5, 'g', 15))
                        .arg(i % 2 == 0 ? "true" : "false")
                        .arg(when.toString(Qt::ISODateWithMs))
                        .arg(i - 5)
                        .arg(QString::number(i * 10.25, 'g', 15))
                        .arg(QString::number(-i * 0.5, 'g', 15));
    }
    writeTable(dir.path(), "t", t);
    const auto data = TableReader::read(dir.filePath("t.DB"));
    QCOMPARE(data->header.version, version);
    QCOMPARE(data->header.key, passwordChecksum(password));
    QCOMPARE(data->rowCount, 10);
    QVERIFY(data->warnings.isEmpty());
    for (int r = 0; r < 10; ++r)
        QCOMPARE(rowOf(*data, r), expected[r]);
}

void TestParadoxReader::chainOutOfPhysicalOrder_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("plain") << QByteArray();
    QTest::newRow("encrypted") << QByteArray("segredo");
}

void TestParadoxReader::chainOutOfPhysicalOrder()
{
    // Five 1 KiB blocks of two rows; the chain runs 1 -> 2 -> 4 -> 3 and block 5 is free, as
    // after Paradox splits and frees blocks. Rows come in chain order; the free block's stale
    // rows never appear.
    QFETCH(QByteArray, password);
    TestTable t;
    t.fields = {{"A", PxType::Alpha, 10}, {"N", PxType::Long, 0}};
    t.blockSizeCode = 1;
    t.recordsPerBlock = 2;
    t.password = password;
    for (int i = 0; i < 10; ++i)
        t.rows << QVariantList{QStringLiteral("row %1").arg(i), i};
    QByteArray bytes = buildTable(t).db;
    QCOMPARE(bytes.size(), 0x800 + 5 * 0x400);
    const quint32 key = passwordChecksum(password);
    const auto links = [&](int block, int next, int previous) {
        auto* b = reinterpret_cast<uchar*>(bytes.data()) + 0x800 + (block - 1) * 0x400;
        if (key)
            decryptBlock(b, 0x400, key, quint32(block));
        b[0] = uchar(next);
        b[1] = 0;
        b[2] = uchar(previous);
        b[3] = 0;
        if (key)
            encryptBlock(b, 0x400, key, quint32(block));
    };
    links(1, 2, 0);
    links(2, 4, 1);
    links(4, 3, 2);
    links(3, 0, 4);
    bytes[0x06] = 8; // records in the chain
    bytes[0x10] = 3; // its last block
    QTemporaryDir dir;
    writeFile(dir.filePath("chain.DB"), bytes);

    QStringList expected;
    for (int i : {0, 1, 2, 3, 6, 7, 4, 5})
        expected << QStringLiteral("\"row %1\"|%1").arg(i);
    for (const auto& data : {TableReader::read(dir.filePath("chain.DB")),
                             TableReader::decode(bytes, dir.filePath("chain.DB"))}) {
        QStringList rows;
        for (qsizetype r = 0; r < data->rowCount; ++r)
            rows << rowOf(*data, r);
        QCOMPARE(rows, expected);
        QVERIFY2(data->warnings.isEmpty(), qPrintable(data->warnings.join('\n')));
    }
}

void TestParadoxReader::fileEndingInsideItsLastBlock_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("size");
    // CUSTOMER.DB: the five records of block 4 end at 0x27B8, 72 bytes before the block.
    QTest::newRow("right after the last record") << "db/CUSTOMER.DB" << 0x27B8;
    QTest::newRow("inside the last block's free space") << "db/CUSTOMER.DB" << 0x27F0;
    // encrypted.db: four records in the first 256-byte cipher chunk of its one 2 KiB block.
    QTest::newRow("encrypted, after the first chunk") << "encrypt/encrypted.db" << 0x800 + 256;
    QTest::newRow("encrypted, half the block") << "encrypt/encrypted.db" << 0x800 + 1024 + 100;
}

void TestParadoxReader::fileEndingInsideItsLastBlock()
{
    // Every record is in the file: the table reads whole, as pxlib reads it.
    QFETCH(QString, fixture);
    QFETCH(int, size);
    const auto whole = TableReader::read(fixturePath(fixture));
    QTemporaryDir dir;
    const QString path = dir.filePath(QFileInfo(fixture).fileName());
    writeFile(path, readFile(fixturePath(fixture)).left(size));
    const auto cut = TableReader::read(path);
    QCOMPARE(cut->rowCount, whole->rowCount);
    QVERIFY(cut->warnings.isEmpty());
    for (qsizetype r = 0; r < whole->rowCount; ++r)
        QCOMPARE(rowOf(*cut, r), rowOf(*whole, r));
}

void TestParadoxReader::emptyTable()
{
    QTemporaryDir dir;
    TestTable t;
    t.fields = {{"A", PxType::Alpha, 10}};
    writeTable(dir.path(), "empty", t);
    const auto data = TableReader::read(dir.filePath("empty.DB"));
    QCOMPARE(data->rowCount, 0);
    QCOMPARE(data->header.firstBlock, 0);
}

void TestParadoxReader::orderOfTextColumn()
{
    QTemporaryDir dir;
    TestTable t;
    t.fields = {{"A", PxType::Alpha, 10}, {"N", PxType::Long, 0}};
    const QStringList words{"b", "Á", "a", "", "B", "a", "c", "á"};
    for (int i = 0; i < words.size(); ++i)
        t.rows << QVariantList{words[i], i};
    writeTable(dir.path(), "w", t);
    const auto data = TableReader::read(dir.filePath("w.DB"));
    QStringList sorted;
    for (quint32 r : data->ascendingOrder(0))
        sorted << show(data->value(0, r)) + QString::number(data->value(1, r).toLongLong());
    // NULL first; accented letters beside their base letters; equal texts in chain order.
    QCOMPARE(sorted, (QStringList{"NULL3", "\"a\"2", "\"a\"5", "\"Á\"1", "\"á\"7", "\"B\"4",
                                  "\"b\"0", "\"c\"6"}));
}

void TestParadoxReader::textOfEveryShape()
{
    // The bytes of an A10 field as other programs leave them: short codes, text filling the
    // field, accented letters, bytes left after the terminating zero, and values repeated by the
    // next row in other bytes. Beside it an A3 flag, repeated, filled and accented, and an A1
    // flag, each of whose bytes is looked up once.
    const QList<std::pair<QByteArray, QString>> cases{
        {QByteArray(10, '\0'), "NULL"},
        {"A", "\"A\""},
        {QByteArray("A\0garbage!", 10), "\"A\""},
        {"1234567", "\"1234567\""},
        {"12345678", "\"12345678\""},
        {"1234567890", "\"1234567890\""},
        {"Pe\xe7"
         "a",
         "\"Peça\""},
        {"Pe\xe7"
         "a",
         "\"Peça\""},
        {"A", "\"A\""},
        {QByteArray("AB\0\xff\xff\xff\xff\xff\xff\xff", 10), "\"AB\""},
        {"abc\xe9", "\"abcé\""},
        {"AB", "\"AB\""},
    };
    QTemporaryDir dir;
    TestTable t;
    t.fields = {{"A", PxType::Alpha, 10},
                {"N", PxType::Long, 0},
                {"B", PxType::Alpha, 3},
                {"C", PxType::Alpha, 1}};
    const QStringList flags{"F", "F", "T", "", "é", "é", "abc", "abc", "F", "ab", "T", "T"};
    const QStringList shortFlags{"T", "F", "", "é", "F", "é", "T", "", "1", "F", "T", "Ç"};
    for (int i = 0; i < cases.size(); ++i)
        t.rows << QVariantList{QStringLiteral("#%1").arg(i, 2, 10, QLatin1Char('0')), i, flags[i],
                               shortFlags[i]};
    QByteArray bytes = buildTable(t).db;
    for (int i = 0; i < cases.size(); ++i) {
        QByteArray placeholder = QStringLiteral("#%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        placeholder.append(QByteArray(7, '\0'));
        const qsizetype at = bytes.indexOf(placeholder);
        QVERIFY(at > 0);
        QByteArray field = cases[i].first;
        field.append(QByteArray(10 - field.size(), '\0'));
        bytes.replace(at, 10, field);
    }
    writeFile(dir.filePath("t.DB"), bytes);
    const auto data = TableReader::read(dir.filePath("t.DB"));
    QCOMPARE(data->rowCount, cases.size());
    for (int r = 0; r < cases.size(); ++r) {
        const QString flag = flags[r].isEmpty() ? "NULL" : '"' + flags[r] + '"';
        const QString shortFlag = shortFlags[r].isEmpty() ? "NULL" : '"' + shortFlags[r] + '"';
        QCOMPARE(rowOf(*data, r),
                 cases[r].second + QStringLiteral("|%1|").arg(r) + flag + '|' + shortFlag);
    }
    // Equal values share their id, however their bytes were laid out.
    const std::vector<quint32>& ids = data->columns[0].ids;
    QCOMPARE(ids[2], ids[1]);
    QCOMPARE(ids[8], ids[1]);
    QCOMPARE(ids[7], ids[6]);
    QCOMPARE(ids[11], ids[9]);
    QCOMPARE(data->columns[0].values->size(), quint32(8));
    QCOMPARE(data->columns[2].ids[8], data->columns[2].ids[0]);
    QCOMPARE(data->columns[2].values->size(), quint32(6));
    // Ids in the order values first appear: T, F, NULL, é, 1, Ç.
    const std::vector<quint32>& shortIds = data->columns[3].ids;
    QCOMPARE(shortIds, (std::vector<quint32>{0, 1, 2, 3, 1, 3, 0, 2, 4, 1, 0, 5}));
    const TextDictionary& shortValues = *data->columns[3].values;
    QCOMPARE(shortValues.size(), quint32(6));
    QStringList inOrder;
    for (quint32 id = 0; id < shortValues.size(); ++id)
        inOrder << QString::fromUtf8(shortValues.at(id));
    QCOMPARE(inOrder, (QStringList{"T", "F", "", "é", "1", "Ç"}));
}

QTEST_APPLESS_MAIN(TestParadoxReader)
#include "tst_ParadoxReader.moc"
