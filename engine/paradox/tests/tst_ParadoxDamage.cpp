// Damaged copies of real tables: every one must end in an engine error naming the file, never
// in a crash, a hang or a read outside the file.
#include "EDBEngineError.h"
#include "ParadoxCipher.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestWriter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace tfx;
using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

using Patch = std::function<void(QByteArray&)>;

void put16(QByteArray& b, int at, int v)
{
    // Stores `v` little-endian, low byte first: 0x1234 gives 0x34 then 0x12. Only the low 16 bits
    // are kept, so 0xFFFF reads back as -1 to a signed 16-bit reader.
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Stores `v` little-endian over four bytes: 0x12345678 is laid down as 78 56 34 12.
void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Rewrites the 6-byte header of data block `n` (2 KiB blocks after a 2 KiB header).
Patch blockHeader(int n, int next, int previous, int last)
{
    return [=](QByteArray& b) {
        // Blocks are numbered from 1, so block 1 starts at 0x800 and block 4 at 0x800 + 3 * 0x800
        // = 0x2000.
        const int at = 0x800 + (n - 1) * 0x800;
        // The three words are written in the order next link, previous link, last-record value.
        // Callers pass multiples of the 394-byte record, with 4 * 394 matching a full five-record
        // block.
        put16(b, at, next);
        put16(b, at + 2, previous);
        put16(b, at + 4, last);
    };
}

Patch byteAt(int offset, int value)
{
    // Only the low 8 bits of `value` reach the file.
    return [=](QByteArray& b) { b[offset] = char(value); };
}

Patch word(int offset, int value)
{
    return [=](QByteArray& b) { put16(b, offset, value); };
}

Patch truncateTo(int size)
{
    // QByteArray::truncate leaves the array unchanged when `size` is not below its length, so this
    // can only shorten the file.
    return [=](QByteArray& b) { b.truncate(size); };
}

} // namespace

// Lets Patch be a QTest data column and be fetched back with QFETCH.
Q_DECLARE_METATYPE(Patch)

class TestParadoxDamage : public QObject
{
    Q_OBJECT

private slots:
    void damagedTable_data();
    void damagedTable();
    void damagedEncryptedTable_data();
    void damagedEncryptedTable();
    void damagedIndexHeader_data();
    void damagedIndexHeader();
    void staleCountsAreReportedNotInvented();
    void randomByteFlipsNeverCrash();

private:
    void expectCorrupt(const QString& fixture, const Patch& patch, FileKind kind);
};

// The fixture is damaged only in memory and written under its own file name into a fresh temporary
// directory. Any EDBEngineError counts as success only if its message names that copy.
void TestParadoxDamage::expectCorrupt(const QString& fixture, const Patch& patch, FileKind kind)
{
    QTemporaryDir dir;
    const QString name = QFileInfo(fixture).fileName();
    QByteArray bytes = readFile(fixturePath(fixture));
    // The patch runs on the in-memory copy, so the fixture on disk stays intact for later rows.
    patch(bytes);
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    try {
        if (kind == FileKind::Table) {
            TableReader::read(path);
        } else {
            // An index is judged against its table.
            const QString table = QFileInfo(fixturePath(fixture))
                                      .dir()
                                      .filePath(QFileInfo(fixture).completeBaseName() + ".DB");
            // The undamaged table is copied next to the damaged index, and its header is read from
            // the fixture itself, so only the index carries the damage.
            QFile::copy(table, dir.filePath(QFileInfo(table).fileName()));
            indexesOf(dir.filePath(QFileInfo(table).fileName()),
                      TableReader::readHeader(table, FileKind::Table));
        }
        // This line is reached only when nothing was thrown, so acceptance of the file is the
        // failure.
        QFAIL("the damaged file was accepted");
    } catch (const EDBEngineError& e) {
        // The path is compared in native separators, so on Windows the message must carry
        // backslashes.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
}

void TestParadoxDamage::damagedTable_data()
{
    QTest::addColumn<Patch>("patch");
    // CUSTOMER.DB: 2 KiB header, four 2 KiB blocks of 5 records of 394 bytes.
    QTest::newRow("empty file") << truncateTo(0);
    QTest::newRow("10 bytes") << truncateTo(10);
    QTest::newRow("fixed part cut") << truncateTo(0x57);
    QTest::newRow("header cut") << truncateTo(0x200);
    QTest::newRow("header only") << truncateTo(0x800);
    QTest::newRow("block cut") << truncateTo(0x800 + 100);
    // The file may end inside its last block, but not inside a record: block 4's five records
    // end at 0x27B8.
    QTest::newRow("last record's last byte missing") << truncateTo(0x27B7);
    QTest::newRow("headerSize beyond file") << word(0x02, 0xF000);
    QTest::newRow("headerSize zero") << word(0x02, 0);
    QTest::newRow("headerSize inside names") << word(0x02, 0x100);
    QTest::newRow("fileType index") << byteAt(0x04, 1);
    QTest::newRow("fileType 9") << byteAt(0x04, 9);
    QTest::newRow("block size 0") << byteAt(0x05, 0);
    QTest::newRow("block size 33") << byteAt(0x05, 33);
    QTest::newRow("block size 4 KiB") << byteAt(0x05, 4);
    // One byte more than the fixture's 394-byte record.
    QTest::newRow("record size +1") << word(0x00, 395);
    QTest::newRow("record size 0") << word(0x00, 0);
    // The largest unsigned 32-bit count.
    QTest::newRow("huge record count") << Patch([](QByteArray& b) { put32(b, 0x06, 0xFFFFFFFF); });
    QTest::newRow("fileBlocks beyond file") << word(0x0C, 200);
    QTest::newRow("firstBlock beyond file") << word(0x0E, 9);
    QTest::newRow("lastBlock beyond file") << word(0x10, 9);
    QTest::newRow("no first block") << word(0x0E, 0);
    QTest::newRow("numFields 0") << word(0x21, 0);
    QTest::newRow("numFields 200") << word(0x21, 200);
    // 0xFFFF is -1 when the word is taken as signed.
    QTest::newRow("numFields negative") << word(0x21, 0xFFFF);
    QTest::newRow("keyFields beyond fields") << word(0x23, 11);
    QTest::newRow("version 2") << byteAt(0x39, 2);
    QTest::newRow("version 13") << byteAt(0x39, 13);
    QTest::newRow("unknown field type") << byteAt(0x78, 0x07);
    QTest::newRow("Alpha of size 0") << byteAt(0x7B, 0);
    QTest::newRow("Date of size 8") << byteAt(0x8B, 8);
    QTest::newRow("memo of size 9") << byteAt(0x89, 9);
    QTest::newRow("used header bytes") << word(0x51, 0x237);
    QTest::newRow("field name unterminated") << Patch([](QByteArray& b) {
        // Every byte from the first name up to the end of the 2 KiB header becomes 'x', so no zero
        // byte ends a name before the blocks begin.
        for (int i = 0x1BD; i < 0x800; ++i)
            b[i] = 'x';
    });
    QTest::newRow("duplicate field names") << Patch([](QByteArray& b) {
        // "Street" becomes "custno", equal to "CustNo" but for case.
        const qsizetype at = b.indexOf(QByteArray("Street\0", 7));
        b.replace(at, 6, "custno");
    });
    // Block 4 links on to block 2, so following the next links would loop forever.
    QTest::newRow("cycle 4 to 2") << blockHeader(4, 2, 3, 4 * 394);
    // Block 1 names itself as its next block.
    QTest::newRow("cycle 1 to 1") << blockHeader(1, 1, 0, 4 * 394);
    QTest::newRow("next beyond file") << blockHeader(2, 77, 1, 4 * 394);
    // Block 2 claims block 4 as its previous block, while the chain reaches it from block 1.
    QTest::newRow("wrong back link") << blockHeader(2, 3, 4, 4 * 394);
    QTest::newRow("last record beyond block") << blockHeader(1, 2, 0, 5 * 394);
    // 100 is not a multiple of 394, so it points into the middle of a record.
    QTest::newRow("last record not a multiple") << blockHeader(1, 2, 0, 100);
    // 0xFFF0 is negative when the word is taken as signed.
    QTest::newRow("last record negative") << blockHeader(1, 2, 0, 0xFFF0);
}

void TestParadoxDamage::damagedTable()
{
    QFETCH(Patch, patch);
    expectCorrupt("db/CUSTOMER.DB", patch, FileKind::Table);
}

void TestParadoxDamage::damagedEncryptedTable_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::newRow("other key") << Patch([](QByteArray& b) { put32(b, 0x5C, 0x12345678); });
    // Plain byte x of block 1 sits at cipher position C[x] - 1: byte 0 (the next link) at 0xF8.
    QTest::newRow("next link in cipher") << Patch([](QByteArray& b) { b[0x800 + 0xF8] ^= 1; });
    // A zero key in the slot the "other key" row overwrites.
    QTest::newRow("marker without key") << Patch([](QByteArray& b) { put32(b, 0x5C, 0); });
    // The four records of 34 bytes end 142 bytes into the block; the cipher works on whole
    // 256-byte chunks, so a cut inside the first chunk leaves them unreadable.
    QTest::newRow("cut block") << truncateTo(0x800 + 200);
}

void TestParadoxDamage::damagedEncryptedTable()
{
    QFETCH(Patch, patch);
    expectCorrupt("encrypt/encrypted.db", patch, FileKind::Table);
}

void TestParadoxDamage::damagedIndexHeader_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Patch>("patch");
    // CUSTOMER.X06: names at 0x193 ("City", "CustNo", "Blk Num"), numbers at 0x1A7.
    QTest::newRow("field number beyond table") << "db/CUSTOMER.X06" << word(0x1A7, 40);
    // The first field number of the index is overwritten. The X06 fixture holds those numbers from
    // 0x1A7 on.
    QTest::newRow("field number zero") << "db/CUSTOMER.X06" << word(0x1A7, 0);
    QTest::newRow("type differs from table") << "db/CUSTOMER.X06" << word(0x1A7, 2);
    // The same 0x21 word that holds numFields in the table rows is cut to 1 here.
    QTest::newRow("too few fields") << "db/CUSTOMER.X06" << word(0x21, 1);
    QTest::newRow("index of a table file") << "db/CUSTOMER.X06" << byteAt(0x04, 2);
    QTest::newRow("truncated") << "db/AREACODES.XG0" << truncateTo(0x100);
    QTest::newRow("index name unterminated") << "db/AREACODES.XG0" << Patch([](QByteArray& b) {
        // From the name ending "ste" onward, every byte up to the end of the header, its zero
        // included, becomes 'n'.
        for (qsizetype i = b.indexOf(QByteArray("ste\0", 4)); i < 0x800; ++i)
            b[i] = 'n';
    });
}

void TestParadoxDamage::damagedIndexHeader()
{
    QFETCH(QString, fixture);
    QFETCH(Patch, patch);
    // SecondaryData sends expectCorrupt down the index branch, which checks the file against its
    // table.
    expectCorrupt(fixture, patch, FileKind::SecondaryData);
}

void TestParadoxDamage::staleCountsAreReportedNotInvented()
{
    QTemporaryDir dir;
    QByteArray bytes = readFile(fixturePath("db/CUSTOMER.DB"));
    // The fixture's four blocks of five records hold 20 rows.
    put32(bytes, 0x06, 17); // fewer than the blocks hold
    writeFile(dir.filePath("c.DB"), bytes);
    const auto t = TableReader::read(dir.filePath("c.DB"));
    // The row count comes from the blocks, not from the stored 17, and the mismatch is reported as
    // one warning.
    QCOMPARE(t->rowCount, 20);
    QCOMPARE(t->warnings.size(), 1);
}

void TestParadoxDamage::randomByteFlipsNeverCrash()
{
    // Deterministic noise over header and blocks: any outcome but a crash is acceptable.
    const QByteArray original = readFile(fixturePath("db/CUSTOMER.DB"));
    QTemporaryDir dir;
    const QString path = dir.filePath("c.DB");
    quint32 seed = 12345;
    // A linear congruential step that wraps modulo 2^32 through quint32. The fixed seed makes
    // every run flip the same bytes.
    auto next = [&]() { return seed = seed * 1103515245u + 12345u; };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = original;
        // Between one and four bytes change per round.
        const int flips = 1 + int(next() % 4);
        for (int i = 0; i < flips; ++i) {
            // Odd rounds hit only the first 0x240 bytes of the header. Even rounds may hit any
            // byte of the file.
            const int at = round % 2 ? int(next() % 0x240) : int(next() % quint32(bytes.size()));
            // Only the low byte of the generated value is stored.
            bytes[at] = char(next());
        }
        writeFile(path, bytes);
        try {
            const auto t = TableReader::read(path);
            // Every cell is read, so damage that shows only when a value is decoded is also
            // exercised.
            for (qsizetype r = 0; r < t->rowCount; ++r) {
                for (int c = 0; c < t->header.fields.size(); ++c)
                    t->value(c, r);
            }
        } catch (const EDBEngineError&) {
            ++refused;
        }
    }
    // At least one of the 300 rounds must be refused, so the loop cannot pass while the reader
    // accepts everything.
    QVERIFY(refused > 0);
}

QTEST_APPLESS_MAIN(TestParadoxDamage)
#include "tst_ParadoxDamage.moc"
