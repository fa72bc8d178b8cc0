// The one write: a field of one record patched in place, with every other byte of the file
// left as it was, and refusals that leave the file untouched.
#include "EDBEngineError.h"
#include "ParadoxBlockChain.h"
#include "ParadoxCipher.h"
#include "ParadoxDriver.h"
#include "ParadoxMappedWrite.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestPasswords.h"
#include "ParadoxTestValues.h"
#include "ParadoxTestWriter.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tfx;
using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

const QString productSql = QStringLiteral(
    "SELECT Produto, Descricao, Aplicacao, Preco_Tabela, Grosso, Referencia, Unidade, Foto\n"
    "FROM Cad_Produtos\nWHERE Inativo = 'F'\n  AND 1 = 1\nORDER BY Descricao");

TestTable products(int rows = 12)
{
    TestTable t;
    t.fields = {{"Produto", PxType::Alpha, 15},    {"Descricao", PxType::Alpha, 80},
                {"Aplicacao", PxType::Alpha, 255}, {"Preco_Tabela", PxType::Money, 0},
                {"Grosso", PxType::Money, 0},      {"Referencia", PxType::Alpha, 50},
                {"Unidade", PxType::Alpha, 10},    {"Foto", PxType::Alpha, 20},
                {"Inativo", PxType::Alpha, 1},     {"Notas", PxType::Memo, 20},
                {"Cadastro", PxType::Date, 0},     {"Destaque", PxType::Logical, 0}};
    for (int i = 0; i < rows; ++i) {
        t.rows << QVariantList{QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                               QStringLiteral("PRODUTO %1").arg(i),
                               QVariant(),
                               10.0 + i,
                               QVariant(),
                               QVariant(),
                               "UN",
                               i == 4 ? QVariant("C:\\f\\4.jpg") : QVariant(),
                               "F",
                               "nota",
                               QDate(2020, 1, 1).addDays(i),
                               i % 2 == 0};
    }
    t.blockSizeCode = 4;
    t.recordsPerBlock = 5; // three blocks
    return t;
}

// A fetched row of the product query whose Produto is `code`, as a RecordUpdate of `field`.
RecordUpdate fetchUpdate(Connection& c, const QString& code, const QString& field,
                         const QVariant& value, const QString& sql = productSql,
                         const QString& table = QStringLiteral("Cad_Produtos"))
{
    auto cursor = c.query(sql);
    RecordUpdate u;
    u.table = table;
    u.columns = cursor->columns();
    QVariantList row;
    while (cursor->next(row)) {
        if (row[0].toString() == code)
            u.original = row;
    }
    for (int i = 0; i < u.columns.size(); ++i) {
        if (u.columns[i].name == field)
            u.field = i;
    }
    u.value = value;
    return u;
}

// The offsets at which two files differ.
QList<qsizetype> differences(const QByteArray& a, const QByteArray& b)
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            out << i;
    }
    return out;
}

// File offset of field `field` of the record in block `block`, slot `slot`.
qsizetype fieldOffset(const TableHeader& h, int block, int slot, int field)
{
    return h.blockOffset(block) + 6 + slot * h.recordSize + h.fields[field].offset;
}

// A copy of encrypted.db protected by `password` instead of its unknown one: the blocks are
// decrypted with the stored key and encrypted again under the password's checksum.
QByteArray rekeyedEncryptedFixture(const QByteArray& password)
{
    QByteArray b = readFile(fixturePath("encrypt/encrypted.db"));
    const quint32 oldKey = 0x0A25E09A, newKey = passwordChecksum(password);
    for (int block = 1; 0x800 + block * 0x800 <= b.size(); ++block) {
        auto* p = reinterpret_cast<uchar*>(b.data()) + 0x800 * block;
        decryptBlock(p, 0x800, oldKey, quint32(block));
        encryptBlock(p, 0x800, newKey, quint32(block));
    }
    for (int i = 0; i < 4; ++i)
        b[0x5C + i] = char(newKey >> (8 * i));
    return b;
}

QStringList rowsOf(std::unique_ptr<Cursor> cursor)
{
    QStringList out;
    QVariantList row;
    while (cursor->next(row))
        out << showRow(row);
    return out;
}

// Keeps the calling thread on one processor, where the machine has it, until destroyed: two
// threads racing each other on processors of their own meet at the microsecond.
class PinnedToProcessor
{
public:
    explicit PinnedToProcessor(int processor)
    {
        m_saved = ::sched_getaffinity(0, sizeof m_before, &m_before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~PinnedToProcessor()
    {
        if (m_saved)
            ::sched_setaffinity(0, sizeof m_before, &m_before);
    }

private:
    cpu_set_t m_before;
    bool m_saved = false;
};

} // namespace

class TestParadoxWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesOnlyTheFieldAndTheCounter_data();
    void writesOnlyTheFieldAndTheCounter();
    void encryptedTableChangesOnlyTheFieldsCipherBytes();
    void fixtureCipherFact();
    void recordChangedByAnotherUser();
    void refusals_data();
    void refusals();
    void lockedByAnotherProgram();
    void maintainedIndexOverTheField_data();
    void maintainedIndexOverTheField();
    void textThatDoesNotFit();
    void counterWraps();
    void sameValueWritesNothing();
    void fileServerClockAhead();
    void writeGoingOnAsThePostReads_data();
    void writeGoingOnAsThePostReads();
    void recordMovedIntoItsPlaceAsThePostWrites();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestParadoxWrite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    writeTable(m_dir->path(), "Cad_Produtos", products());
    m_path = m_dir->filePath("Cad_Produtos.DB");
}

void TestParadoxWrite::writesOnlyTheFieldAndTheCounter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("photo path") << "007" << 2 << 2 << "Foto" << QVariant("D:\\fotos\\7.jpg")
                                << R"("D:\fotos\7.jpg")";
    QTest::newRow("path cut to the width")
        << "000" << 1 << 0 << "Foto" << QVariant("C:\\a\\very\\long\\path\\x.jpg")
        << R"("C:\a\very\long\path\")";
    QTest::newRow("accented") << "011" << 3 << 1 << "Foto" << QVariant("ação.jpg")
                              << R"("ação.jpg")";
    QTest::newRow("to NULL") << "004" << 1 << 4 << "Foto" << QVariant() << "NULL";
    QTest::newRow("empty is NULL") << "004" << 1 << 4 << "Foto" << QVariant(QString()) << "NULL";
    QTest::newRow("currency") << "005" << 2 << 0 << "Preco_Tabela" << QVariant(99.9) << "99.9";
    QTest::newRow("currency to NULL") << "005" << 2 << 0 << "Grosso" << QVariant(1.5) << "1.5";
}

void TestParadoxWrite::writesOnlyTheFieldAndTheCounter()
{
    QFETCH(QString, code);
    QFETCH(int, block);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const QByteArray before = readFile(m_path);
    const TableHeader h = TableReader::readHeader(m_path, FileKind::Table);
    c->updateRecord(fetchUpdate(*c, code, field, value));
    const QByteArray after = readFile(m_path);

    const int f = h.fieldIndex(field);
    const qsizetype start = fieldOffset(h, block, slot, f);
    for (qsizetype at : differences(before, after)) {
        QVERIFY2(at == 0x2D || (at >= start && at < start + h.fields[f].length),
                 qPrintable(QString::number(at, 16)));
    }
    QCOMPARE(uchar(after[0x2D]), uchar(before[0x2D] + 1));
    QCOMPARE(after[0x2E], before[0x2E]);
    QCOMPARE(after.size(), before.size());

    // The connection sees its own write at once.
    const RecordUpdate now = fetchUpdate(*c, code, field, {});
    QCOMPARE(show(now.original[now.field]), shown);
}

void TestParadoxWrite::encryptedTableChangesOnlyTheFieldsCipherBytes()
{
    writeFile(m_dir->filePath("encrypted.db"), rekeyedEncryptedFixture("segredo"));
    const QString path = m_dir->filePath("encrypted.db");
    TestPasswords passwords;
    passwords.registered = {"segredo"};
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const QString sql = QStringLiteral("SELECT Id, Text FROM encrypted ORDER BY Id");
    const QByteArray before = readFile(path);
    c->updateRecord(fetchUpdate(*c, "2", "Text", "Value X", sql, "encrypted"));
    const QByteArray after = readFile(path);

    // Expected: the block decrypted, "2" -> "X" at the text's 7th byte, encrypted again.
    QByteArray expected = before;
    auto* block = reinterpret_cast<uchar*>(expected.data()) + 0x800;
    const quint32 key = passwordChecksum("segredo");
    decryptBlock(block, 0x800, key, 1);
    block[6 + 34 + 4 + 6] = 'X';
    encryptBlock(block, 0x800, key, 1);
    expected[0x2D] = char(uchar(before[0x2D]) + 1);
    QCOMPARE(differences(after, expected), QList<qsizetype>{});
    QCOMPARE(differences(before, after).size(), 2); // one cipher byte and the counter

    QCOMPARE(rowsOf(c->query(sql)), (QStringList{R"(1|"Value 1")", R"(2|"Value X")",
                                                 R"(3|"Value 3")", R"(4|"Last one")"}));
    const auto fresh = TableReader::read(path);
    QCOMPARE(fresh->value(1, 1).toString(), QStringLiteral("Value X"));
}

void TestParadoxWrite::fixtureCipherFact()
{
    // On the fixture's own key, "Value 2" -> "Value X" changes file byte 0x82C alone.
    const QByteArray before = readFile(fixturePath("encrypt/encrypted.db"));
    QByteArray after = before;
    auto* block = reinterpret_cast<uchar*>(after.data()) + 0x800;
    decryptBlock(block, 0x800, 0x0A25E09A, 1);
    block[6 + 34 + 4 + 6] = 'X';
    encryptBlock(block, 0x800, 0x0A25E09A, 1);
    QCOMPARE(differences(before, after), QList<qsizetype>{0x82C});
}

void TestParadoxWrite::recordChangedByAnotherUser()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const RecordUpdate u = fetchUpdate(*c, "003", "Foto", "x.jpg");
    // Another program changes the description of that product meanwhile.
    TestTable t = products();
    t.rows[3][1] = QStringLiteral("PRODUTO 3 NOVO");
    writeTable(m_dir->path(), "Cad_Produtos", t);
    const QByteArray before = readFile(m_path);
    try {
        c->updateRecord(u);
        QFAIL("written");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.code(), dbierr::RecordChanged);
        QCOMPARE(e.message(), QStringLiteral("Record changed by another user."));
    }
    QCOMPARE(readFile(m_path), before);
}

void TestParadoxWrite::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("patchOffset"); // a header byte set to 1 first; -1 none
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only file") << "Foto" << -1 << true << "Table is read only.";
    QTest::newRow("write protected") << "Foto" << 0x38 << false << "Table is write protected.";
    QTest::newRow("rebuild pending") << "Foto" << 0x14 << false << "Table needs to be rebuilt.";
    QTest::newRow("rebuild pending 2") << "Foto" << 0x2A << false << "Table needs to be rebuilt.";
    QTest::newRow("memo") << "Notas" << -1 << false
                          << "Field 'Notas' cannot be written in place: memo and BLOB values "
                             "live in the .MB file.";
}

void TestParadoxWrite::refusals()
{
    QFETCH(QString, field);
    QFETCH(int, patchOffset);
    QFETCH(bool, readOnly);
    QFETCH(QString, message);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const QString sql = QStringLiteral("SELECT Produto, Descricao, Foto, Notas FROM Cad_Produtos");
    const RecordUpdate u = fetchUpdate(*c, "002", field, "novo", sql);
    if (patchOffset >= 0) {
        QByteArray b = readFile(m_path);
        b[patchOffset] = 1;
        writeFile(m_path, b);
    }
    if (readOnly)
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray before = readFile(m_path);
    try {
        c->updateRecord(u);
        QFAIL("written");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message(), message + "\nFile: " + QDir::toNativeSeparators(m_path));
    }
    QCOMPARE(readFile(m_path), before);
}

void TestParadoxWrite::lockedByAnotherProgram()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const RecordUpdate u = fetchUpdate(*c, "002", "Foto", "x.jpg");
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const QByteArray native = QFile::encodeName(m_path);
    const pid_t child = ::fork();
    if (child == 0) {
        // Another program holding a lock on the table, as a file server maps one.
        const int fd = ::open(native.constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char ok = ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
    QCOMPARE(ok, 'y');
    const QByteArray before = readFile(m_path);
    QString message;
    try {
        c->updateRecord(u);
    } catch (const EDBEngineError& e) {
        message = e.message();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    QCOMPARE(message,
             "Table is locked by another program.\nFile: " + QDir::toNativeSeparators(m_path));
    QCOMPARE(readFile(m_path), before);
    // Once the other program is gone the write goes through.
    c->updateRecord(u);
    QVERIFY(readFile(m_path) != before);
}

void TestParadoxWrite::maintainedIndexOverTheField_data()
{
    QTest::addColumn<int>("keyFields");
    QTest::addColumn<bool>("index");
    QTest::addColumn<bool>("maintained");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("why"); // empty: written
    QTest::newRow("maintained index") << 0 << true << true << "Foto"
                                      << "a maintained secondary index covers it.";
    QTest::newRow("non-maintained index") << 0 << true << false << "Foto"
                                          << "";
    QTest::newRow("key field") << 1 << false << false << "Produto"
                               << "it is part of the primary key.";
    QTest::newRow("keyed table, other field") << 1 << false << false << "Foto"
                                              << "";
}

void TestParadoxWrite::maintainedIndexOverTheField()
{
    QFETCH(int, keyFields);
    QFETCH(bool, index);
    QFETCH(bool, maintained);
    QFETCH(QString, field);
    QFETCH(QString, why);
    TestTable t = products();
    t.keyFields = keyFields;
    writeTable(m_dir->path(), "Cad_Produtos", t);
    if (index)
        writeFile(m_dir->filePath("Cad_Produtos.XG0"),
                  buildSecondaryIndex(t, {8}, "foto", 0, maintained));
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const RecordUpdate u = fetchUpdate(*c, "002", field, "009");
    const QByteArray before = readFile(m_path);
    try {
        c->updateRecord(u);
        QVERIFY2(why.isEmpty(), "written");
        QVERIFY(readFile(m_path) != before);
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message(), QStringLiteral("Field '%1' cannot be written in place: %2\nFile: %3")
                                  .arg(field, why, QDir::toNativeSeparators(m_path)));
        QCOMPARE(readFile(m_path), before);
    }
}

void TestParadoxWrite::textThatDoesNotFit()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const QByteArray before = readFile(m_path);
    QVERIFY_THROWS_EXCEPTION(EDBEngineError,
                             c->updateRecord(fetchUpdate(*c, "002", "Foto", "Ж.jpg")));
    QCOMPARE(readFile(m_path), before);
}

void TestParadoxWrite::counterWraps()
{
    TestTable t = products();
    t.changeCount1 = 255;
    writeTable(m_dir->path(), "Cad_Produtos", t);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    c->updateRecord(fetchUpdate(*c, "002", "Foto", "y.jpg"));
    QCOMPARE(uchar(readFile(m_path)[0x2D]), uchar(0));
}

void TestParadoxWrite::sameValueWritesNothing()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const QByteArray before = readFile(m_path);
    c->updateRecord(fetchUpdate(*c, "004", "Foto", "C:\\f\\4.jpg"));
    QCOMPARE(readFile(m_path), before);
}

// Tables on a file server whose clock is ahead of ours carry time stamps still to come: a search
// and a post go through all the same. Our clock is set back (libfaketime) in a second run of this
// test, so that the files this machine writes bear times ahead of it.
void TestParadoxWrite::fileServerClockAhead()
{
    if (qEnvironmentVariableIsEmpty("FAKETIME")) {
        const QString library =
            QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
        if (!QFile::exists(library))
            QSKIP("libfaketime (Debian's libfaketime) is not installed");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), library);
        env.insert(QStringLiteral("FAKETIME"), QStringLiteral("-30s"));
        env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        env.insert(QStringLiteral("NO_FAKE_STAT"),
                   QStringLiteral("1")); // the files keep their times
        // Under the address sanitizer its run-time no longer comes first; that is as meant.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                  {QStringLiteral("fileServerClockAhead")});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAll().constData());
        return;
    }
    QVERIFY(QDateTime::currentDateTime() < QFileInfo(m_path).lastModified().addSecs(-20));
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    c->updateRecord(fetchUpdate(*c, "007", "Foto", "D:\\fotos\\7.jpg"));
    QCOMPARE(fetchUpdate(*c, "007", "Foto", QVariant()).original.value(7),
             QVariant(QStringLiteral("D:\\fotos\\7.jpg")));
}

void TestParadoxWrite::writeGoingOnAsThePostReads_data()
{
    QTest::addColumn<int>("afterMs");
    for (int ms : {6, 8, 10})
        QTest::addRow("%d ms in", ms) << ms;
}

void TestParadoxWrite::writeGoingOnAsThePostReads()
{
    // Another program's write is under way as the post reads the table: it has changed the
    // record's description and puts it back a moment later, through a page of the file it
    // mapped and wrote already, so the time stamps moved as it started and do not move again.
    // However long reading a large table takes, the post reads it again rather than report the
    // record changed by another user.
    QFETCH(int, afterMs);
    // Rows enough that reading the table takes longer than a moment.
    const TestTable t = products(60000);
    writeTable(m_dir->path(), "Cad_Produtos", t);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const RecordUpdate u = fetchUpdate(*c, "003", "Foto", "x.jpg");
    const TableHeader h = TableReader::readHeader(m_path, FileKind::Table);
    const qsizetype at = fieldOffset(h, 1, 3, 1);
    QCOMPARE(readFile(m_path).mid(at, 9), QByteArray("PRODUTO 3"));

    MappedWrite write(m_path);
    QVERIFY(write.isMapped());
    QVERIFY(write.start([&](volatile uchar* file) { file[at] = 'X'; }));
    write.finishAfter(afterMs, [&](volatile uchar* file) { file[at] = 'P'; });
    std::optional<QString> failure;
    try {
        c->updateRecord(u);
    } catch (const EDBEngineError& e) {
        failure = e.message();
    }
    write.wait();

    // A write that takes longer than a moment is seen by the stamps it moves as it goes on.
    if (write.outlastedAMoment())
        QSKIP("the write went on for longer than a write of a whole table takes");
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    QCOMPARE(fetchUpdate(*c, "003", "Foto", QVariant()).original.value(7),
             QVariant(QStringLiteral("x.jpg")));
}

void TestParadoxWrite::recordMovedIntoItsPlaceAsThePostWrites()
{
    // Another program that takes no lock moves the records of the first block by one place (the
    // first taken out and put back at the end) as soon as it sees a post lock its record, on a
    // processor of its own, so that the move often falls between the post's check and its write. A
    // post writes only the bytes of the field that differ from the record's, so a record moved into
    // its place would take those bytes into its own field: they are taken out again, and every
    // other record keeps every byte it had.
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    const TableHeader h = TableReader::readHeader(m_path, FileKind::Table);
    const qint64 blockAt = h.blockOffset(1);
    const auto recordsOf = [&](const QByteArray& file) {
        QMap<QByteArray, QByteArray> byKey; // Produto's bytes: the record
        const QByteArray block = file.mid(blockAt, h.blockSize);
        const int count = recordsInBlock(h, reinterpret_cast<const uchar*>(block.constData()));
        for (int s = 0; s < count; ++s) {
            const QByteArray record = block.mid(6 + s * h.recordSize, h.recordSize);
            byKey.insert(record.left(h.fields[0].length), record);
        }
        return byKey;
    };
    const QMap<QByteArray, QByteArray> before = recordsOf(readFile(m_path));
    QCOMPARE(before.size(), 5);
    const QByteArray ours = before.keys().value(2); // the keys in order: 000 to 004
    QVERIFY(ours.startsWith("002"));

    std::atomic<bool> armed{false}, moving{false};
    std::atomic<int> moves{0};
    std::jthread other([&](std::stop_token stopping) {
        const PinnedToProcessor pinned(1);
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR);
        while (fd >= 0 && !stopping.stop_requested()) {
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (!armed || ::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK)
                continue;
            moving = true;
            QByteArray block(h.blockSize, '\0');
            if (::pread(fd, block.data(), size_t(block.size()), blockAt) != block.size())
                break;
            const int count = recordsInBlock(h, reinterpret_cast<const uchar*>(block.constData()));
            char* records = block.data() + 6;
            std::rotate(records, records + h.recordSize, records + count * h.recordSize);
            if (::pwrite(fd, block.constData(), size_t(block.size()), blockAt) != block.size())
                break;
            armed = false;
            moving = false;
            ++moves;
        }
        moving = false;
        if (fd >= 0)
            ::close(fd);
    });

    const PinnedToProcessor pinned(0);
    const int fotoAt = h.fields[h.fieldIndex("Foto")].offset;
    int written = 0;
    for (int i = 0; i < 60; ++i) {
        const QByteArray foto = "C:\\f\\2\\p-" + QByteArray::number(100 + i) + ".jpg";
        armed = true;
        bool done = false;
        try {
            c->updateRecord(fetchUpdate(*c, "002", "Foto", QString::fromLatin1(foto)));
            done = true;
            ++written;
        } catch (const EDBEngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("Record changed by another user."));
        }
        armed = false;
        // A move still going on once the post is back (its thread held up between reading the
        // block and writing it) may put back what the post wrote: the other program's doing.
        const bool lateMove = moving;
        while (moving)
            std::this_thread::yield();
        const QMap<QByteArray, QByteArray> now = recordsOf(readFile(m_path));
        QCOMPARE(now.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != ours)
                QVERIFY2(now[it.key()] == it.value(),
                         qPrintable(QStringLiteral("post %1: the record of %2 changed")
                                        .arg(i)
                                        .arg(QString::fromLatin1(it.key().left(3)))));
        }
        if (done && !lateMove)
            QCOMPARE(now[ours].mid(fotoAt, foto.size() + 1), foto + '\0');
    }
    other.request_stop();
    qInfo("%d posts written, %d moves of the records", written, moves.load());
    QVERIFY(written > 0);
}

QTEST_APPLESS_MAIN(TestParadoxWrite)
#include "tst_ParadoxWrite.moc"
