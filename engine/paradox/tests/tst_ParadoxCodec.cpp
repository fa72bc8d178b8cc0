// The primitives of the Paradox driver: cipher, value encodings, code pages, text folding.
#include "ParadoxCipher.h"
#include "ParadoxCipherTables.h"
#include "ParadoxCodePages.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxTestWriter.h"
#include "ParadoxTextCodec.h"
#include "ParadoxTextDictionary.h"
#include "ParadoxTextFold.h"

#include <QCryptographicHash>
#include <QtTest>
#include <clocale>

using namespace tfx::paradox;

namespace {

// Turns a spaced hex string such as "80 01" into its raw bytes, so the test vectors below can be
// written in readable groups. The spaces are removed before QByteArray::fromHex parses the digits.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Copies `n` bytes from an encoder's output buffer into a QByteArray, so QCOMPARE can check it
// against an expected vector.
QByteArray bytesOf(const uchar* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

} // namespace

// Each slot that has a matching _data slot is data-driven: QtTest runs it once per row that its
// _data slot adds, and reads the columns with QFETCH.
class TestParadoxCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cipherTablesMatchTheirDigests_data();
    void cipherTablesMatchTheirDigests();
    void passwordChecksum_data();
    void passwordChecksum();
    void blockCipherVectors_data();
    void blockCipherVectors();
    void fixtureBlocksDecryptAndReencrypt_data();
    void fixtureBlocksDecryptAndReencrypt();
    void memoCipherRoundTrips();
    void integers_data();
    void integers();
    void doubles_data();
    void doubles();
    void dates_data();
    void dates();
    void timesAndTimestamps();
    void bcd_data();
    void bcd();
    void bcdRejectsWhatDoesNotFit();
    void logical();
    void alpha();
    void descriptors_data();
    void descriptors();
    void codePages_data();
    void codePages();
    void unrepresentableText();
    void like_data();
    void like();
    void collationOrder();
    void collationEqualityIsExact();
    void dictionaryKeepsEveryValueApart();
};

// Runs before every other slot, so the locale is in force for all of them. QVERIFY2 fails the run
// when setlocale returns null because the locale is not installed.
void TestParadoxCodec::initTestCase()
{
    // The program runs under the user's locale, and the shops' one writes numbers with a
    // decimal comma: no conversion here may depend on it.
    QVERIFY2(std::setlocale(LC_ALL, "pt_BR.UTF-8"), "the pt_BR.UTF-8 locale is not installed");
}

// Pairs each cipher table index (0, 1 and 2 for tables A, B and C) with the SHA-256 of its 256
// bytes. The digest is written in lowercase hex so that it compares equal to toHex().
void TestParadoxCodec::cipherTablesMatchTheirDigests_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("A") << 0
                       << QByteArray(
                              "c5a5fe3d4de74cc7e5777a94adbbcc36177d1a95114af9de1a5dd65a8fec2b60");
    QTest::newRow("B") << 1
                       << QByteArray(
                              "5171c9ac4c8ce77135f9140185a31e2886550b42f3d24b88db10605a683fa228");
    QTest::newRow("C") << 2
                       << QByteArray(
                              "40e13a8a8a4a84d2dadbee614e512dafa849c7249d70f3478141f3668a547619");
}

void TestParadoxCodec::cipherTablesMatchTheirDigests()
{
    QFETCH(int, table);
    QFETCH(QByteArray, digest);
    // Any index other than 0 or 1 selects table C; the data holds only 0 to 2.
    const auto& t = table == 0 ? cipher::tableA : table == 1 ? cipher::tableB : cipher::tableC;
    // Only the first 256 bytes of the selected table are hashed.
    const QByteArray bytes(reinterpret_cast<const char*>(t.data()), 256);
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), digest);
}

// Expected checksums for a few passwords; the empty password must give 0.
void TestParadoxCodec::passwordChecksum_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<quint32>("checksum");
    QTest::newRow("2718203") << QByteArray("2718203") << quint32(0x2743F04F);
    QTest::newRow("segredo") << QByteArray("segredo") << quint32(0xA896CDC1);
    QTest::newRow("abc") << QByteArray("abc") << quint32(0x2F7A97D8);
    QTest::newRow("empty") << QByteArray() << quint32(0);
}

void TestParadoxCodec::passwordChecksum()
{
    QFETCH(QByteArray, password);
    QFETCH(quint32, checksum);
    QCOMPARE(tfx::paradox::passwordChecksum(password), checksum);
}

// Each row gives a block number, which 256-byte chunk of a 1024-byte block to inspect, and the
// first 16 bytes expected in that chunk after encrypting all-zero input.
void TestParadoxCodec::blockCipherVectors_data()
{
    QTest::addColumn<int>("blockNumber");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QByteArray>("first16");
    QTest::newRow("c=0 d=1") << 1 << 0 << hex("48 0D 53 72 2B 8D 7C DA 2B E2 E7 74 03 2A F3 74");
    QTest::newRow("c=3 d=7") << 7 << 3 << hex("C5 53 44 99 D4 AD D5 4D 7A 41 63 0A D3 F1 13 2C");
}

void TestParadoxCodec::blockCipherVectors()
{
    QFETCH(int, blockNumber);
    QFETCH(int, chunk);
    QFETCH(QByteArray, first16);
    // Because the input is all zeros, the output depends only on the key and the block number, so
    // any change to the cipher shows up in the compared bytes.
    QByteArray zeros(1024, '\0');
    encryptBlock(reinterpret_cast<uchar*>(zeros.data()), zeros.size(), 0x0A25E09A,
                 quint32(blockNumber));
    // With chunk 3 this reads bytes 768 to 783, which checks that later chunks are transformed
    // too.
    QCOMPARE(zeros.mid(chunk * 256, 16), first16);
}

// Rows name encrypted fixtures of two file versions, with their first 16 bytes as stored and as
// they must read after decryption.
void TestParadoxCodec::fixtureBlocksDecryptAndReencrypt_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("cipher16");
    QTest::addColumn<QByteArray>("plain16");
    QTest::newRow("5.x") << "encrypt/encrypted.db"
                         << hex("48 0D 53 72 2B 89 7C DA 2B E2 E7 74 00 2A F3 F4")
                         << hex("00 00 00 00 66 00 80 00 00 01 56 61 6C 75 65 20");
    QTest::newRow("3.5") << "encrypt/encrypted35.db"
                         << hex("48 0D 53 06 7F 8D 7C DA 2B E2 E7 74 03 2A F3 CB")
                         << hex("00 00 00 00 26 00 BF F0 00 00 00 00 00 00 54 65");
}

void TestParadoxCodec::fixtureBlocksDecryptAndReencrypt()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, cipher16);
    QFETCH(QByteArray, plain16);
    // Takes the 2048 bytes that start at offset 0x800 of the fixture; below they are decrypted as
    // block number 1.
    const QByteArray original = test::readFile(test::fixturePath(file)).mid(0x800, 2048);
    // Checks the fixture itself first: if the file on disk had changed, the later comparisons
    // would prove nothing.
    QCOMPARE(original.left(16), cipher16);
    QByteArray block = original;
    decryptBlock(reinterpret_cast<uchar*>(block.data()), block.size(), 0x0A25E09A, 1);
    QCOMPARE(block.left(16), plain16);
    // Only bits 0-15 of the key take part.
    QByteArray low = original;
    // Decrypting the same bytes with only the low 16 bits of the key, 0xE09A, must give the same
    // result as the full key.
    decryptBlock(reinterpret_cast<uchar*>(low.data()), low.size(), 0xE09A, 1);
    QCOMPARE(low, block);
    // Re-encrypting the decrypted block must give back the stored bytes exactly, so the encryption
    // reproduces files as they sit on disk.
    encryptBlock(reinterpret_cast<uchar*>(block.data()), block.size(), 0x0A25E09A, 1);
    QCOMPARE(block, original);
}

void TestParadoxCodec::memoCipherRoundTrips()
{
    // Fills the buffer with i * 7 truncated to a byte, which yields different values within each
    // 256 bytes.
    QByteArray data(4096, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QByteArray work = data;
    encryptMemo(reinterpret_cast<uchar*>(work.data()), work.size(), 0xA896CDC1);
    // Encryption must change the data; otherwise a transform that does nothing would still pass
    // the round trip below.
    QVERIFY(work != data);
    // Every unit uses the same transform, whatever its position.
    QByteArray unit = data.mid(256, 256);
    // Encrypting bytes 256 to 511 on their own must match the same bytes encrypted inside the
    // whole buffer, so no state carries over from earlier units.
    encryptMemo(reinterpret_cast<uchar*>(unit.data()), unit.size(), 0xA896CDC1);
    QCOMPARE(work.mid(256, 256), unit);
    // Decrypting with the same checksum must restore all 4096 original bytes.
    decryptMemo(reinterpret_cast<uchar*>(work.data()), work.size(), 0xA896CDC1);
    QCOMPARE(work, data);
}

// Integers are stored big-endian with the sign bit flipped. For example, "80 01" is 0x8001, and
// flipping bit 15 gives 1; "7F FF" becomes 0xFFFF, which is -1 as a signed 16-bit value. Two-byte
// rows are shorts, four-byte rows are longs, and the last two rows hold a day number and a count
// of milliseconds.
void TestParadoxCodec::integers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("value");
    QTest::newRow("short 1") << hex("80 01") << qint64(1);
    QTest::newRow("short 256") << hex("81 00") << qint64(256);
    QTest::newRow("short -1") << hex("7F FF") << qint64(-1);
    QTest::newRow("short -2") << hex("7F FE") << qint64(-2);
    QTest::newRow("short max") << hex("FF FF") << qint64(32767);
    // The all-zero pattern means NULL, so -32768 cannot be stored and "00 01", which is -32767, is
    // the lowest short.
    QTest::newRow("short -32767") << hex("00 01") << qint64(-32767);
    QTest::newRow("long -2") << hex("7F FF FF FE") << qint64(-2);
    QTest::newRow("long 2018-01-01") << hex("80 0B 3D B7") << qint64(736695);
    QTest::newRow("time 01:00:01") << hex("80 36 F2 68") << qint64(3601000);
}

void TestParadoxCodec::integers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, value);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    QCOMPARE(decodeInteger(p, int(bytes.size())), std::optional<qint64>(value));
    // A single 4-byte buffer serves both widths; only the first bytes.size() bytes are written and
    // compared.
    uchar out[4];
    encodeInteger(out, int(bytes.size()), value);
    QCOMPARE(bytesOf(out, int(bytes.size())), bytes);
    const uchar zero[4] = {};
    // All-zero bytes of either width decode to nullopt (NULL), not to a number.
    QVERIFY(!decodeInteger(zero, int(bytes.size())));
}

void TestParadoxCodec::doubles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("value");
    QTest::newRow("1.0") << hex("BF F0 00 00 00 00 00 00") << 1.0;
    QTest::newRow("-1.0") << hex("40 0F FF FF FF FF FF FF") << -1.0;
    QTest::newRow("0.0") << hex("80 00 00 00 00 00 00 00") << 0.0;
    // The timestamp row holds the same value that timesAndTimestamps checks for 2020-02-01
    // 01:00:01.
    QTest::newRow("timestamp") << hex("C2 CC F9 8A CB 19 34 00") << 63716202001000.0;
}

void TestParadoxCodec::doubles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, value);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    QCOMPARE(decodeDouble(p), std::optional<double>(value));
    uchar out[8];
    encodeDouble(out, value);
    QCOMPARE(bytesOf(out, 8), bytes);
    const uchar zero[8] = {};
    QVERIFY(!decodeDouble(zero)); // NULL, distinct from 0.0
}

// Day numbers count 0001-01-01 as day 1 in the proleptic Gregorian calendar that QDate uses. For
// example, 2018-01-01 is day 736695, the same value as the long-integer row above.
void TestParadoxCodec::dates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("day");
    QTest::newRow("epoch") << QDate(1, 1, 1) << 1;
    QTest::newRow("0100-01-01") << QDate(100, 1, 1) << 36160;
    QTest::newRow("1996-02-02") << QDate(1996, 2, 2) << 728691;
    QTest::newRow("1996-05-04") << QDate(1996, 5, 4) << 728783;
    QTest::newRow("2018-01-01") << QDate(2018, 1, 1) << 736695;
    QTest::newRow("9999-12-31") << QDate(9999, 12, 31) << 3652059;
}

void TestParadoxCodec::dates()
{
    QFETCH(QDate, date);
    QFETCH(int, day);
    // Both directions are checked, so each row is a round trip.
    QCOMPARE(dateToDayNumber(date), day);
    QCOMPARE(dayNumberToDate(day), date);
}

void TestParadoxCodec::timesAndTimestamps()
{
    // 01:00:01 is 3600000 + 1000 = 3601000 ms. 37800000 ms is 10.5 hours, which is 10:30.
    QCOMPARE(timeToMilliseconds(QTime(1, 0, 1)), 3601000);
    QCOMPARE(millisecondsToTime(37800000), QTime(10, 30));
    // A time must lie within one day: 86400000 ms and negative values both give an invalid QTime.
    QVERIFY(!millisecondsToTime(86400000).isValid());
    QVERIFY(!millisecondsToTime(-1).isValid());
    const QDateTime dt(QDate(2020, 2, 1), QTime(1, 0, 1));
    // A timestamp is the day number times 86400000 plus the time in milliseconds. Here, 2020-02-01
    // is day 737456, and 737456 × 86400000 = 63716198400000; adding 3601000 for 01:00:01 gives
    // 63716202001000.
    QCOMPARE(dateTimeToTimestamp(dt), 63716202001000.0);
    QCOMPARE(timestampToDateTime(63716202001000.0), dt);
    QCOMPARE(timestampToDateTime(86400000.0), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    // A timestamp of zero would fall on day 0, before day 1, and NaN has no date, so both give an
    // invalid QDateTime.
    QVERIFY(!timestampToDateTime(0).isValid());
    QVERIFY(!timestampToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    // Day numbers below 1 or above 3652059, which is 9999-12-31, are rejected.
    QVERIFY(!dayNumberToDate(0).isValid());
    QVERIFY(!dayNumberToDate(-5).isValid());
    QVERIFY(!dayNumberToDate(3652060).isValid());
}

// A BCD value takes 17 bytes: a sign byte, then 32 digit nibbles. The sign byte is 0xC0 plus the
// decimals for a positive value, or 0x40 plus the decimals for a negative one. The last `decimals`
// nibbles are the fraction. A negative value stores each digit as 15 minus the digit, so 123
// becomes ...EDC.
void TestParadoxCodec::bcd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::newRow("1.23") << hex("C2 00000000000000000000000000000123") << 2 << 1.23;
    QTest::newRow("-1.23") << hex("42 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFEDC") << 2 << -1.23;
    QTest::newRow("0.00") << hex("C2 00000000000000000000000000000000") << 2 << 0.0;
    // With no decimals every nibble is an integer digit; -1 is then stored as ...FFFE.
    QTest::newRow("1") << hex("C0 00000000000000000000000000000001") << 0 << 1.0;
    QTest::newRow("-1") << hex("40 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE") << 0 << -1.0;
    // With 32 decimals every nibble is fractional. 0.123 fills the first three nibbles, and the
    // sign byte is 0xC0 + 0x20 = 0xE0.
    QTest::newRow("0.123, 32 decimals")
        << hex("E0 12300000000000000000000000000000") << 32 << 0.123;
    QTest::newRow("12345.6789") << hex("C4 00000000000000000000000123456789") << 4 << 12345.6789;
}

void TestParadoxCodec::bcd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, decimals);
    QFETCH(double, value);
    // The decoded double must equal the row's literal exactly.
    QCOMPARE(decodeBcd(reinterpret_cast<const uchar*>(bytes.constData()), decimals),
             std::optional<double>(value));
    uchar out[17];
    // Encoding the value back must reproduce all 17 bytes, the sign byte included.
    QVERIFY(encodeBcd(out, value, decimals));
    QCOMPARE(bytesOf(out, 17), bytes);
}

void TestParadoxCodec::bcdRejectsWhatDoesNotFit()
{
    uchar out[17];
    // With 32 decimals all 32 nibbles are fractional, so the integer digit of 1.0 has nowhere to
    // go and encoding fails. By contrast, 99.0 with 30 decimals still has room for its two integer
    // digits.
    QVERIFY(!encodeBcd(out, 1.0, 32)); // no integer digit left
    // Infinity has no digits to store, so encoding it is refused.
    QVERIFY(!encodeBcd(out, std::numeric_limits<double>::infinity(), 2));
    QVERIFY(encodeBcd(out, 99.0, 30));
    const QByteArray null(17, '\0');
    // Seventeen zero bytes mean NULL.
    QVERIFY(!decodeBcd(reinterpret_cast<const uchar*>(null.constData()), 2));
    // A sign byte that disagrees with the descriptor's decimals reads as NULL.
    QVERIFY(encodeBcd(out, 1.5, 2));
    // Encoding 1.5 with 2 decimals writes the sign byte 0xC2. Read as a 3-decimal field, that byte
    // does not match the expected sign byte, so the value reads as NULL.
    QVERIFY(!decodeBcd(out, 3));
    // Damaged nibbles: the digits before them count, the rest is dropped.
    const QByteArray damaged = hex("C4 00000000000000000000000012345A78");
    // With 4 decimals, the nibbles 1 2 3 4 form the integer part and 5 A 7 8 the fraction. Reading
    // stops at the A, which keeps 1234.5 and drops the 7 and 8.
    QCOMPARE(decodeBcd(reinterpret_cast<const uchar*>(damaged.constData()), 4),
             std::optional<double>(1234.5));
}

// A logical field is one byte: 0x80 is false, 0x81 is true and 0 is NULL. Any other byte, such as
// 0x42, also reads as NULL.
void TestParadoxCodec::logical()
{
    const uchar f = 0x80, t = 0x81, n = 0x00, bad = 0x42;
    QCOMPARE(decodeLogical(&f), std::optional<bool>(false));
    QCOMPARE(decodeLogical(&t), std::optional<bool>(true));
    QVERIFY(!decodeLogical(&n));
    QVERIFY(!decodeLogical(&bad));
    uchar out;
    encodeLogical(&out, true);
    QCOMPARE(out, uchar(0x81));
    // Encoding nullopt writes 0, the NULL byte.
    encodeLogical(&out, std::nullopt);
    QCOMPARE(out, uchar(0));
}

void TestParadoxCodec::alpha()
{
    // An alpha field ends at its first zero byte or at its length, whichever comes first. So
    // "AB\0CD" reads as "AB", and "ABCDE" read as a 3-byte field gives "ABC".
    const QByteArray field("AB\0CD", 5);
    QCOMPARE(decodeAlpha(reinterpret_cast<const uchar*>(field.constData()), 5), QByteArray("AB"));
    QCOMPARE(decodeAlpha(reinterpret_cast<const uchar*>("ABCDE"), 3), QByteArray("ABC"));
    // The buffer starts filled with 9s, so the check shows that the encoder zero-fills the rest of
    // the field.
    uchar out[4] = {9, 9, 9, 9};
    QVERIFY(encodeAlpha(out, 4, "ab"));
    QCOMPARE(bytesOf(out, 4), QByteArray("ab\0\0", 4));
    // Text longer than the field is refused rather than cut short.
    QVERIFY(!encodeAlpha(out, 4, "abcde"));
}

// Each row gives a type code and a descriptor size, whether the pair is accepted, and, when it is,
// the number of bytes the field takes in a record. For code 0x17 the stored length is 17 whatever
// the size, the same length as the BCD values above, and sizes above 32 are refused. Codes 0x07
// and 0x19 are refused outright.
void TestParadoxCodec::descriptors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("stored");
    QTest::newRow("A30") << 0x01 << 30 << true << 30;
    QTest::newRow("A0") << 0x01 << 0 << false << 0;
    QTest::newRow("D4") << 0x02 << 4 << true << 4;
    QTest::newRow("D8") << 0x02 << 8 << false << 0;
    QTest::newRow("S2") << 0x03 << 2 << true << 2;
    QTest::newRow("$8") << 0x05 << 8 << true << 8;
    QTest::newRow("L1") << 0x09 << 1 << true << 1;
    QTest::newRow("M10") << 0x0C << 10 << false << 0;
    QTest::newRow("M11") << 0x0C << 11 << true << 11;
    QTest::newRow("B10") << 0x0D << 10 << true << 10;
    QTest::newRow("#2") << 0x17 << 2 << true << 17;
    QTest::newRow("#33") << 0x17 << 33 << false << 0;
    QTest::newRow("Y255") << 0x18 << 255 << true << 255;
    QTest::newRow("code 07") << 0x07 << 4 << false << 0;
    QTest::newRow("code 19") << 0x19 << 4 << false << 0;
}

void TestParadoxCodec::descriptors()
{
    QFETCH(int, code);
    QFETCH(int, size);
    QFETCH(bool, valid);
    QFETCH(int, stored);
    QCOMPARE(isValidDescriptor(quint8(code), size), valid);
    // storedLength is checked only for pairs that isValidDescriptor accepts.
    if (valid)
        QCOMPARE(storedLength(PxType(code), size), stored);
}

// Each row holds bytes in a code page and the text they represent. The check runs in both
// directions and also through appendUtf8.
void TestParadoxCodec::codePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1252") << 1252 << hex("80 C7 E3 8A") << QStringLiteral("€ÇãŠ");
    QTest::newRow("850") << 850 << hex("80 C6 87") << QStringLiteral("Çãç");
    QTest::newRow("437") << 437 << hex("80 A4") << QStringLiteral("Çñ");
    // romanEightCodePage is a named constant rather than a number; the same constant is expected
    // from forTable below.
    QTest::newRow("roman8") << romanEightCodePage << hex("EB F8 BE F4") << QStringLiteral("Š½ƒ¶");
    QTest::newRow("1250") << 1250 << hex("8A 9E") << QStringLiteral("Šž");
    QTest::newRow("1251") << 1251 << hex("C0 E0") << QStringLiteral("Аа");
}

void TestParadoxCodec::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const TextCodec codec = TextCodec::forCodePage(codePage);
    QCOMPARE(codec.toUnicode(bytes), text);
    // fromUnicode returns an optional that is empty for text the page cannot hold, so the expected
    // bytes are wrapped in an optional for the comparison.
    QCOMPARE(codec.fromUnicode(text), std::optional<QByteArray>(bytes));
    // appendUtf8 appends to the std::string; because it starts empty, the result is just this
    // row's text.
    std::string utf8;
    codec.appendUtf8(utf8, reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    QCOMPARE(QString::fromStdString(utf8), text);
}

void TestParadoxCodec::unrepresentableText()
{
    // A character that the target page lacks makes fromUnicode return nullopt rather than a
    // substitute byte.
    QVERIFY(!TextCodec::forCodePage(1252).fromUnicode(QStringLiteral("Ж")));
    QVERIFY(!TextCodec::forCodePage(850).fromUnicode(QStringLiteral("€")));
    // Tables of 3.x store no code page: DOS 850. Language drivers imply one when 0x6A is 0.
    QCOMPARE(TextCodec::forTable(4, 0, {}).codePage(), 850);
    QCOMPARE(TextCodec::forTable(9, 0, "BLROM800").codePage(), romanEightCodePage);
    // A nonzero stored code page is used as it is.
    QCOMPARE(TextCodec::forTable(12, 1252, "ANSII850").codePage(), 1252);
    QCOMPARE(TextCodec::forTable(12, 0, "DBWINUS0").codePage(), 1252);
}

// In LIKE patterns, % matches any run of characters and _ matches exactly one. Matching ignores
// case and accents, and a pattern is anchored at both ends wherever it has no %.
void TestParadoxCodec::like_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("case") << "%camisa%"
                          << "CAMISA AZUL" << true;
    QTest::newRow("accents") << "%acao%"
                             << "CONFECÇÃO AÇÃO" << true;
    // Folding applies to the pattern as well as to the text.
    QTest::newRow("accented pattern") << "%AÇÃO%"
                                      << "acao" << true;
    // Every accented letter of Windows-1252, upper and lower case, against its base letter.
    QTest::newRow("1252 a") << "aaaaaaaaaaaa"
                            << "ÀÁÂÃÄÅàáâãäå" << true;
    QTest::newRow("1252 c e i n") << "cceeeeeeeeiiiiiiiinn"
                                  << "ÇçÈÉÊËèéêëÌÍÎÏìíîïÑñ" << true;
    QTest::newRow("1252 o u") << "oooooooooouuuuuuuu"
                              << "ÒÓÔÕÖòóôõöÙÚÛÜùúûü" << true;
    QTest::newRow("1252 y s z") << "yyyysszzz"
                                << "ÝýÿŸŠšžŽž" << true;
    QTest::newRow("1252 own letters by case") << "æðøþœ"
                                              << "ÆÐØÞŒ" << true;
    // A '%' in the pattern is always a wildcard, so "50%" also matches "50 X".
    QTest::newRow("quote") << "%50% D'ALVA%"
                           << "CAMISA 50% D'ALVA P" << true;
    QTest::newRow("percent is a wildcard") << "%50% D'ALVA%"
                                           << "50 X D'ALVA" << true;
    QTest::newRow("anchored") << "abc"
                              << "ABC" << true;
    QTest::newRow("anchored longer") << "abc"
                                     << "abcd" << false;
    QTest::newRow("prefix") << "ab%"
                            << "Abcd" << true;
    QTest::newRow("prefix missing") << "ab%"
                                    << "xabcd" << false;
    QTest::newRow("suffix") << "%cd"
                            << "abCD" << true;
    QTest::newRow("suffix missing") << "%cd"
                                    << "abcdx" << false;
    QTest::newRow("underscore") << "a_c"
                                << "abc" << true;
    QTest::newRow("underscore one char") << "a_c"
                                         << "ac" << false;
    // _ consumes one whole character, even though Ç takes two bytes in UTF-8.
    QTest::newRow("underscore accented") << "_"
                                         << "Ç" << true;
    QTest::newRow("underscore at end") << "%a_"
                                       << "xxaÇ" << true;
    QTest::newRow("two segments") << "%a%b"
                                  << "xaxb" << true;
    QTest::newRow("two segments tail") << "%a%b"
                                       << "xaxbx" << false;
    QTest::newRow("all") << "%"
                         << "" << true;
    // An empty pattern matches only empty text.
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("empty pattern") << ""
                                   << "a" << false;
    // "aab" must still be found at offset 1 of "aaab" after the attempt at offset 0 fails, so the
    // search must not skip past a partial match.
    QTest::newRow("overlap") << "%aab%"
                             << "aaab" << true;
    // A run searched for inside a value: near matches passed over, runs at the very end.
    QTest::newRow("run after a near match") << "%abcab%"
                                            << "ababcabcab" << true;
    QTest::newRow("run at the end") << "%ab%cd%"
                                    << "xxabyycd" << true;
    QTest::newRow("run longer than the text") << "%abcdef%"
                                              << "abcde" << false;
    QTest::newRow("run of accented letters") << "%ção azul%"
                                             << "CAMISA AÇÃO AZUL" << true;
    QTest::newRow("run missing by its last letter") << "%azuk%"
                                                    << "AZUL AZUL AZU" << false;
    QTest::newRow("segment order") << "%b%a%"
                                   << "ab" << false;
    // Æ stays a single letter; it is not expanded to "ae".
    QTest::newRow("ligature kept") << "%ae%"
                                   << "Æ" << false;
    // ß matches itself inside a run of uppercase text.
    QTest::newRow("german sharp s") << "%ß%"
                                    << "STRAßE" << true;
}

void TestParadoxCodec::like()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    // Both the pattern and the text are passed as UTF-8 std::strings.
    const LikePattern p(pattern.toStdString(), std::nullopt);
    QCOMPARE(p.matches(text.toStdString()), matches);
}

// The sort checks that compareText orders by base letter first, setting case and accents aside.
// Ties on the letters are broken first by accent, unaccented first, then by case, uppercase first.
// So ABC, abc and Ábc fall between a and abd, and Z sorts after f.
void TestParadoxCodec::collationOrder()
{
    QStringList words{"abd", "Ábc", "abc", "ABC", "f", "é", "e", "Z", "a"};
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return compareText(a.toStdString(), b.toStdString()) < 0;
    });
    QCOMPARE(words, (QStringList{"a", "ABC", "abc", "Ábc", "abd", "e", "é", "f", "Z"}));
}

// Only identical strings compare as 0. Strings that differ just by case or by accent stay unequal,
// even though they sort next to each other.
void TestParadoxCodec::collationEqualityIsExact()
{
    QVERIFY(compareText("abc", "ABC") != 0);
    QVERIFY(compareText("ação", "acao") != 0);
    QCOMPARE(compareText("abc", "abc"), 0);
    // Malformed UTF-8 compares without reading past the end.
    QVERIFY(compareText(std::string_view("\xC3", 1), std::string_view("\xC3\xA7", 2)) != 0);
}

void TestParadoxCodec::dictionaryKeepsEveryValueApart()
{
    // Values kept whole in their key (up to seven bytes, the length in the last) and by hash
    // (longer), values that differ only by trailing zeros or length, an eight-byte value whose
    // last byte reads as the length of the seven before it, and enough values to grow the table
    // several times.
    std::vector<std::string> values{"",
                                    std::string(1, '\0'),
                                    std::string(2, '\0'),
                                    "a",
                                    std::string("a\0", 2),
                                    "abcdefg",
                                    std::string("abcdefg\x07", 8),
                                    "abcdefgh",
                                    "abcdefghi",
                                    std::string("abcdefgh\0", 9),
                                    "ação"};
    // Adds 5000 generated values, each a multiple of 7919 followed by 0 to 12 'x's. No two are
    // equal, because the digits end where the x's begin, and none equals one of the eleven values
    // above.
    for (int i = 0; i < 5000; ++i)
        values.push_back(std::to_string(i * 7919) + std::string(size_t(i % 13), 'x'));
    TextDictionary dictionary;
    std::vector<quint32> ids;
    for (const std::string& v : values)
        ids.push_back(dictionary.intern(v));
    // Because every value is distinct, the dictionary must hold exactly one entry per value.
    QCOMPARE(dictionary.size(), quint32(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        QCOMPARE(ids[i], quint32(i)); // in order of first appearance
        // Interning a value again must return its existing id and add no entry.
        QCOMPARE(dictionary.intern(values[i]), ids[i]);
        // find looks a value up without adding it.
        QCOMPARE(dictionary.find(values[i]), std::optional<quint32>(ids[i]));
        QVERIFY(dictionary.at(ids[i]) == values[i]);
    }
    // find returns nullopt for values never interned, including three zero bytes, which differ
    // from the one- and two-byte zero strings only in length.
    QVERIFY(!dictionary.find("absent"));
    QVERIFY(!dictionary.find(std::string(3, '\0')));
}

// QTEST_APPLESS_MAIN builds main without creating an application object, since these slots need
// none.
QTEST_APPLESS_MAIN(TestParadoxCodec)
#include "tst_ParadoxCodec.moc"
