/*
 * A Qt test class run against a live Firebird server named by environment variables. initTestCase
 * builds the fixture tables through isql and opens a Database by alias with SERVER NAME, USER NAME
 * and password parameters. The tests read and write through connection() and check the results
 * separately through m_isql, and cleanupTestCase closes the Database before dropping the fixtures.
 * Update tests recreate their own tables, and the restart test starts a private server with the
 * test-servers script so that stopping it affects no other test.
 */
#include "TestFirebirdDriver.h"

#include "Database.h"
#include "EDBEngineError.h"
#include "FirebirdConnection.h"
#include "FirebirdDriver.h"
#include "Session.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tfx {

namespace {

const QString kAccents = QStringLiteral("A\u00e7\u00e3o \u20ac"); // "Ação €"
const char kAccentsHex[] = "41E7E36F2080";                        // the same in Windows-1252

// next fills row and returns false after the last one. The same row object is reused, and each
// filled row is copied into the list.
QList<QVariantList> allRows(Cursor& cursor)
{
    QList<QVariantList> rows;
    QVariantList row;
    while (cursor.next(row))
        rows << row;
    return rows;
}

// The match ignores case, so "Inicio" finds INICIO, and -1 means no column has the name.
int columnIndex(const Cursor& cursor, const QString& name)
{
    const auto& columns = cursor.columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The update of one field of `row` as the data-set layer sends it: every column as read.
RecordUpdate updateOf(const Cursor& cursor, const QVariantList& row, const QString& table,
                      const QString& field, const QVariant& value)
{
    RecordUpdate update;
    update.table = table;
    update.columns = cursor.columns();
    update.original = row;
    // field becomes -1 when the name matches no column.
    update.field = columnIndex(cursor, field);
    update.value = value;
    return update;
}

// Only EDBEngineError is caught and turned into its message, and "<no error>" marks an action that
// did not throw.
QString errorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EDBEngineError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Runs scripts/test-servers.sh for a private Firebird server of one test.
bool testServers(const QString& command, const QString& dir)
{
    QProcess script;
    // Forwarded channels put the script's output into the test log.
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), {qEnvironmentVariable("TARIFEX_SOURCE_DIR") +
                                              QStringLiteral("/scripts/test-servers.sh"),
                                          command, dir, QStringLiteral("firebird")});
    // False on a 60-second timeout or a nonzero exit code.
    return script.waitForFinished(60000) && script.exitCode() == 0;
}

QString exportedValue(const QString& envFile, const QString& name)
{
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Matches a line such as export NAME='value' or export NAME=value and captures the value
    // without quotes. An unreadable file or a missing line gives an empty string.
    const QRegularExpression line(QStringLiteral("^export %1='?([^'\\n]*)'?$").arg(name),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

void TestFirebirdDriver::initTestCase()
{
    // Without TARIFEX_FB_SERVER the whole class is skipped, and user and password fall back to
    // defaults.
    m_serverName = qEnvironmentVariable("TARIFEX_FB_SERVER");
    m_user = qEnvironmentVariable("TARIFEX_FB_USER", QStringLiteral("SYSDBA"));
    m_password = qEnvironmentVariable("TARIFEX_FB_PASSWORD", QStringLiteral("plumbvise"));
    if (m_serverName.isEmpty())
        QSKIP("No Firebird server: run scripts/test-servers.sh start DIR and source DIR/env.sh");
    m_isql = std::make_unique<IsqlScript>(m_serverName, m_user, m_password);
    // Row ID 1 fills every column of TFX_KINDS and row ID 2 only ID, and the TFX_PRECOS rows go in
    // as C, B, A.
    QVERIFY(m_isql->run(
        QStringLiteral(R"(
RECREATE TABLE TFX_KINDS (ID INTEGER NOT NULL, VC VARCHAR(20), CH CHAR(5), SI SMALLINT,
  IT INTEGER, BI BIGINT, FL FLOAT, DP DOUBLE PRECISION, NU NUMERIC(15,2), DE DECIMAL(4,1),
  NW NUMERIC(9,0), DT DATE, TM TIME, TS TIMESTAMP, MEMO BLOB SUB_TYPE TEXT,
  BIN BLOB SUB_TYPE 0, BO BOOLEAN, OC CHAR(3) CHARACTER SET OCTETS);
RECREATE TABLE TFX_TEXT (N VARCHAR(30) CHARACTER SET NONE, W VARCHAR(30) CHARACTER SET WIN1252,
  U VARCHAR(30) CHARACTER SET UTF8, M BLOB SUB_TYPE TEXT CHARACTER SET UTF8,
  C CHAR(10) CHARACTER SET ISO8859_1);
RECREATE TABLE TFX_PRECOS (INICIO TIMESTAMP, FINAL TIMESTAMP, TITULO1 VARCHAR(30));
COMMIT;
INSERT INTO TFX_KINDS VALUES (1, 'Camisa', 'UN', -7, 123456, 9000000000, 1.5, 2.25, 1234.56,
  12.3, 42, '2024-02-29', '13:45:10.1234', '2024-02-29 13:45:10.1234', 'texto longo',
  x'00FF10', TRUE, x'414243');
INSERT INTO TFX_KINDS (ID) VALUES (2);
INSERT INTO TFX_TEXT VALUES (x'%1', '%2', '%2', '%2', 'A%3o');
INSERT INTO TFX_PRECOS VALUES ('2024-03-01', '2024-03-31', 'C');
INSERT INTO TFX_PRECOS VALUES ('2024-01-01', '2024-12-31', 'B');
INSERT INTO TFX_PRECOS VALUES ('2024-01-01', '2024-06-30', 'A');
COMMIT;
)")
            .arg(QLatin1String(kAccentsHex), kAccents, QStringLiteral("\u00e7\u00e3"))));
    m_session = std::make_unique<Session>();
    // Opened last, once the fixtures exist.
    m_database = openDatabase(m_serverName, m_password);
}

void TestFirebirdDriver::cleanupTestCase()
{
    // The driver's connection is closed before the drop, which leaves only isql's attachment on
    // the tables.
    m_database.reset();
    if (m_isql) {
        m_isql->run(
            QStringLiteral("DROP TABLE TFX_KINDS; DROP TABLE TFX_TEXT; DROP TABLE TFX_PRECOS;"
                           " COMMIT;"));
    }
}

std::unique_ptr<Database> TestFirebirdDriver::openDatabase(const QString& serverName,
                                                           const QString& password) const
{
    // The database name and alias are fixed, and the parameters are KEY=value strings.
    auto database = std::make_unique<Database>(*m_session);
    database->setDatabaseName(QStringLiteral("Confeccao"));
    database->setAliasName(QStringLiteral("Orquel"));
    database->params() << QStringLiteral("SERVER NAME=") + serverName
                       << QStringLiteral("USER NAME=") + m_user
                       << QStringLiteral("password=") + password;
    // open throws EDBEngineError when the server refuses, which refusedConnection relies on.
    database->open();
    return database;
}

Connection& TestFirebirdDriver::connection()
{
    return m_database->connection();
}

void TestFirebirdDriver::connectsThroughAlias()
{
    QVERIFY(m_database->connected());
    // The alias ONE comes back as the column name.
    auto cursor = connection().query(QStringLiteral("SELECT 1 AS ONE FROM RDB$DATABASE"));
    QCOMPARE(cursor->columns().size(), 1);
    QCOMPARE(cursor->columns()[0].name, QStringLiteral("ONE"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toLongLong(), 1);
}

// Each row gives a server name, a password and the expected message.
void TestFirebirdDriver::refusedConnection_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // the server's lines; a trailing * matches any rest
    // Everything after the first ':', which is the database path on its server.
    const QString database = m_serverName.mid(m_serverName.indexOf(QLatin1Char(':')) + 1);
    QTest::newRow("wrong password")
        << m_serverName << QStringLiteral("wrong")
        << QStringLiteral("Your user name and password are not defined. Ask your database "
                          "administrator to set up a Firebird login.");
    // The same server with ".missing" appended, which names a file that is not there.
    QTest::newRow("no such database")
        << m_serverName + QStringLiteral(".missing") << m_password
        << QStringLiteral("I/O error during \"open\" operation for file \"%1.missing\"\n"
                          "Error while trying to open file\nNo such file or directory")
               .arg(database);
    // Port 1 on the loopback: nobody listens there.
    QTest::newRow("no server") << QStringLiteral("127.0.0.1/1:") + database << m_password
                               << QStringLiteral("Unable to complete network request to host "
                                                 "\"127.0.0.1\".\nFailed to establish a "
                                                 "connection.*");
}

void TestFirebirdDriver::refusedConnection()
{
    QFETCH(QString, serverName);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // A Database of its own, so that a failed open leaves m_database untouched.
    Database database(*m_session);
    database.setAliasName(QStringLiteral("Orquel"));
    database.params() << QStringLiteral("SERVER NAME=") + serverName
                      << QStringLiteral("USER NAME=") + m_user
                      << QStringLiteral("password=") + password;
    const QString text = errorText([&] { database.open(); });
    if (message.endsWith(QLatin1Char('*')))
        QVERIFY2(text.startsWith(message.chopped(1)), qPrintable(text));
    else
        QCOMPARE(text, message);
    // A refused open leaves the Database disconnected.
    QVERIFY(!database.connected());
}

void TestFirebirdDriver::rejectedStatementCarriesServerLines()
{
    try {
        connection().query(QStringLiteral("SELECT NOPE FROM RDB$DATABASE"));
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        // Five server lines make five entries, and the error's code is isc_dsql_error.
        QCOMPARE(e.message(), QStringLiteral("Dynamic SQL Error\nSQL error code = -206\n"
                                             "Column unknown\nNOPE\nAt line 1, column 8"));
        QCOMPARE(e.entries().size(), 5);
        QCOMPARE(e.code(), int(isc_dsql_error));
    }
    // The connection stays usable.
    QCOMPARE(allRows(*connection().query(QStringLiteral("SELECT 2 FROM RDB$DATABASE"))).size(), 1);
}

// Each row names a TFX_KINDS column with its expected field type, described size and value from
// row ID 1. Integers are expected as qint64 whatever their width.
void TestFirebirdDriver::columnKinds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("VARCHAR") << "VC" << FieldType::String << 20
                             << QVariant(QStringLiteral("Camisa"));
    QTest::newRow("CHAR without its padding")
        << "CH" << FieldType::String << 5 << QVariant(QStringLiteral("UN"));
    QTest::newRow("SMALLINT") << "SI" << FieldType::SmallInt << 0 << QVariant(qint64(-7));
    QTest::newRow("INTEGER") << "IT" << FieldType::Integer << 0 << QVariant(qint64(123456));
    QTest::newRow("BIGINT") << "BI" << FieldType::LargeInt << 0 << QVariant(qint64(9000000000));
    QTest::newRow("FLOAT") << "FL" << FieldType::Float << 0 << QVariant(1.5);
    QTest::newRow("DOUBLE PRECISION") << "DP" << FieldType::Float << 0 << QVariant(2.25);
    QTest::newRow("NUMERIC(15,2) as Float, exact")
        << "NU" << FieldType::Float << 0 << QVariant(1234.56);
    QTest::newRow("DECIMAL(4,1) as Float") << "DE" << FieldType::Float << 0 << QVariant(12.3);
    QTest::newRow("NUMERIC(9,0) keeps its integer")
        << "NW" << FieldType::Integer << 0 << QVariant(qint64(42));
    QTest::newRow("DATE") << "DT" << FieldType::Date << 0 << QVariant(QDate(2024, 2, 29));
    QTest::newRow("TIME to the millisecond")
        << "TM" << FieldType::Time << 0 << QVariant(QTime(13, 45, 10, 123));
    QTest::newRow("TIMESTAMP to the millisecond")
        << "TS" << FieldType::DateTime << 0
        << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123)));
    QTest::newRow("BLOB SUB_TYPE TEXT")
        << "MEMO" << FieldType::Memo << 0 << QVariant(QStringLiteral("texto longo"));
    QTest::newRow("BLOB SUB_TYPE 0")
        << "BIN" << FieldType::Blob << 0 << QVariant(QByteArray::fromHex("00FF10"));
    QTest::newRow("BOOLEAN") << "BO" << FieldType::Boolean << 0 << QVariant(true);
    QTest::newRow("CHAR OCTETS") << "OC" << FieldType::Bytes << 3 << QVariant(QByteArray("ABC"));
}

void TestFirebirdDriver::columnKinds()
{
    QFETCH(QString, column);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    // Row ID 1 holds a value in every column.
    auto cursor = connection().query(QStringLiteral("SELECT * FROM TFX_KINDS WHERE ID = 1"));
    const int index = columnIndex(*cursor, column);
    QVERIFY(index >= 0);
    const Column& described = cursor->columns()[index];
    QCOMPARE(fieldTypeName(described.type), fieldTypeName(type));
    QCOMPARE(described.size, size);
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    const QVariant read = rows[0][index];
    // typeId is compared before the value because QVariant equality can convert between numeric
    // types, so an int read where a qint64 is expected would otherwise pass.
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);
}

void TestFirebirdDriver::nullInEveryKind()
{
    auto cursor = connection().query(QStringLiteral("SELECT * FROM TFX_KINDS WHERE ID = 2"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), cursor->columns().size());
    // Column 0 is ID, which holds 2; every later column must read as null.
    for (int i = 1; i < rows[0].size(); ++i)
        QVERIFY2(rows[0][i].isNull(), qPrintable(cursor->columns()[i].name));
}

// Each TFX_TEXT column holds the same text under a different character set. The ISO8859_1 CHAR
// cannot hold the whole of kAccents, so its row expects a shorter text.
void TestFirebirdDriver::textInWindows1252_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("no character set, Windows-1252 bytes") << "N" << kAccents;
    QTest::newRow("WIN1252") << "W" << kAccents;
    QTest::newRow("UTF8, converted by the server") << "U" << kAccents;
    QTest::newRow("UTF8 text blob") << "M" << kAccents;
    QTest::newRow("ISO8859_1 CHAR") << "C" << QStringLiteral("A\u00e7\u00e3o");
}

void TestFirebirdDriver::textInWindows1252()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    auto cursor = connection().query(QStringLiteral("SELECT %1 FROM TFX_TEXT").arg(column));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), text);
    // And in a statement's text: the server compares it with the stored value.
    auto found = connection().query(
        QStringLiteral("SELECT COUNT(*) FROM TFX_TEXT WHERE %1 = '%2'").arg(column, text));
    // Exactly one matching row shows that the literal reached the server as the same characters.
    QCOMPARE(allRows(*found)[0][0].toLongLong(), 1);
}

void TestFirebirdDriver::tableInIndexOrder()
{
    // Mixed-case names are used. The expected order is by INICIO and then by FINAL: A and B share
    // 2024-01-01 and A ends first, while C starts in March.
    auto cursor = connection().table(QStringLiteral("Tfx_Precos"),
                                     {QStringLiteral("Inicio"), QStringLiteral("Final")});
    // All three columns are read, not only the two named.
    QCOMPARE(cursor->columns().size(), 3);
    QStringList titles;
    for (const auto& row : allRows(*cursor))
        titles << row[2].toString();
    QCOMPARE(titles, QStringList({"A", "B", "C"}));
}

void TestFirebirdDriver::updateWritesOnlyThatRow()
{
    // The two rows are alike except for PRODUTO, so an update that matched too loosely would
    // change both.
    QVERIFY(m_isql->run(QStringLiteral(R"(
RECREATE TABLE TFX_PRODUTOS (PRODUTO VARCHAR(15), DESCRICAO VARCHAR(80), PRECO NUMERIC(15,2),
  PESO FLOAT, FATOR DOUBLE PRECISION, ALTERADO TIMESTAMP, UNIDADE CHAR(10),
  OBS BLOB SUB_TYPE TEXT, INATIVO CHAR(1), FOTO VARCHAR(255));
COMMIT;
INSERT INTO TFX_PRODUTOS VALUES ('001', 'Camisa', 49.9, 0.3, 1.0e0 / 3, '2024-01-02 10:11:12.3456',
  'UN', 'nota', 'F', NULL);
INSERT INTO TFX_PRODUTOS VALUES ('002', 'Camisa', 49.9, 0.3, 1.0e0 / 3, '2024-01-02 10:11:12.3456',
  'UN', 'nota', 'F', NULL);
COMMIT;
)")));
    // INATIVO = 'F' with ORDER BY PRODUTO puts '001' first.
    auto cursor = connection().query(
        QStringLiteral("SELECT * FROM TFX_PRODUTOS WHERE INATIVO = 'F' ORDER BY PRODUTO"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 2);
    // The float, the third, the price and the timestamp cut to the millisecond all find the
    // row again as read.
    connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("TFX_PRODUTOS"),
                                       QStringLiteral("FOTO"),
                                       QStringLiteral("C:\\Fotos\\camisa.jpg")));
    // Only '001' received the new path, and '002' below still holds NULL.
    QCOMPARE(m_isql->value(QStringLiteral("SELECT FOTO FROM TFX_PRODUTOS WHERE PRODUTO = '001'")),
             QStringLiteral("C:\\Fotos\\camisa.jpg"));
    QCOMPARE(m_isql->value(QStringLiteral(
                 "SELECT COALESCE(FOTO, 'null') FROM TFX_PRODUTOS WHERE PRODUTO = '002'")),
             QStringLiteral("null"));
    // A count of 2 shows that the other columns of both rows kept their values, the
    // ten-thousandths of ALTERADO included.
    QCOMPARE(m_isql->value(QStringLiteral(
                 "SELECT COUNT(*) FROM TFX_PRODUTOS WHERE ALTERADO = '2024-01-02 10:11:12.3456'"
                 " AND DESCRICAO = 'Camisa' AND OBS = 'nota'")),
             QStringLiteral("2"));
}

void TestFirebirdDriver::updateWritesAccentsAndNull()
{
    QVERIFY(m_isql->run(QStringLiteral(R"(
RECREATE TABLE TFX_FOTOS (PRODUTO VARCHAR(15), FOTO VARCHAR(255),
  FOTO_U VARCHAR(255) CHARACTER SET UTF8, NOTA BLOB SUB_TYPE TEXT CHARACTER SET UTF8);
COMMIT;
INSERT INTO TFX_FOTOS VALUES ('001', NULL, NULL, NULL);
COMMIT;
)")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM TFX_FOTOS"));
    auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // The first update writes kAccents into FOTO, and the same update is then reused for the other
    // columns.
    RecordUpdate update =
        updateOf(*cursor, rows[0], QStringLiteral("TFX_FOTOS"), QStringLiteral("FOTO"), kAccents);
    connection().updateRecord(update);
    // After each write the original row is moved to the written value; otherwise the next update
    // would look for the old NULL and find no row.
    update.original[update.field] = update.value;
    for (const QString& field : {QStringLiteral("FOTO_U"), QStringLiteral("NOTA")}) {
        update.field = columnIndex(*cursor, field);
        connection().updateRecord(update);
        update.original[update.field] = update.value;
    }
    // A column without character set holds the Windows-1252 bytes; the others the characters.
    QCOMPARE(m_isql->value(QStringLiteral(
                               "SELECT COUNT(*) FROM TFX_FOTOS WHERE FOTO = x'%1' AND FOTO_U = '%2'"
                               " AND NOTA = '%2'")
                               .arg(QLatin1String(kAccentsHex), kAccents)),
             QStringLiteral("1"));
    // Reading back through the driver gives the characters again for all three columns.
    rows = allRows(*connection().query(QStringLiteral("SELECT FOTO, FOTO_U, NOTA FROM TFX_FOTOS")));
    QCOMPARE(rows[0], QVariantList({kAccents, kAccents, kAccents}));

    // Back to NULL, found by the accented values just written.
    update.field = columnIndex(*cursor, QStringLiteral("FOTO"));
    // An invalid QVariant writes NULL, and the original still holds the accented values, which
    // must find the row.
    update.value = QVariant();
    connection().updateRecord(update);
    QCOMPARE(m_isql->value(QStringLiteral("SELECT COUNT(*) FROM TFX_FOTOS WHERE FOTO IS NULL")),
             QStringLiteral("1"));
    // The table is dropped, and the result is ignored.
    m_isql->run(QStringLiteral("DROP TABLE TFX_FOTOS; COMMIT;"));
}

void TestFirebirdDriver::updateRefusedWhenRowChanged()
{
    QVERIFY(m_isql->run(QStringLiteral(R"(
RECREATE TABLE TFX_PRODUTOS (PRODUTO VARCHAR(15), DESCRICAO VARCHAR(80), FOTO VARCHAR(255));
COMMIT;
INSERT INTO TFX_PRODUTOS VALUES ('001', 'Camisa', 'a.jpg');
COMMIT;
)")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM TFX_PRODUTOS"));
    const auto rows = allRows(*cursor);
    // Another writer commits a change to DESCRICAO after the row was read.
    QVERIFY(m_isql->run(QStringLiteral("UPDATE TFX_PRODUTOS SET DESCRICAO = 'Camiseta'; COMMIT;")));
    try {
        connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("TFX_PRODUTOS"),
                                           QStringLiteral("FOTO"), QStringLiteral("b.jpg")));
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        // The update finds no row matching what was read, so FOTO keeps its old value.
        QCOMPARE(e.message(), QStringLiteral("Record changed by another user."));
        QCOMPARE(e.code(), dbierr::RecordChanged);
    }
    QCOMPARE(m_isql->value(QStringLiteral("SELECT FOTO FROM TFX_PRODUTOS")),
             QStringLiteral("a.jpg"));
}

void TestFirebirdDriver::updateRefusedForRowsAlike()
{
    QVERIFY(m_isql->run(QStringLiteral(R"(
RECREATE TABLE TFX_PRODUTOS (PRODUTO VARCHAR(15), FOTO VARCHAR(255), INATIVO CHAR(1));
COMMIT;
INSERT INTO TFX_PRODUTOS VALUES ('001', 'a.jpg', 'F');
INSERT INTO TFX_PRODUTOS VALUES ('001', 'a.jpg', 'T');
COMMIT;
)")));
    // The query reads too few columns to tell the two rows apart.
    auto cursor = connection().query(QStringLiteral("SELECT PRODUTO, FOTO FROM TFX_PRODUTOS"));
    const auto rows = allRows(*cursor);
    const QString text = errorText([&] {
        connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("TFX_PRODUTOS"),
                                           QStringLiteral("FOTO"), QStringLiteral("b.jpg")));
    });
    // Two rows match the values read, so the count appears in the message and nothing is written.
    QCOMPARE(text, QStringLiteral("2 records hold the values read; none was changed."));
    QCOMPARE(
        m_isql->value(QStringLiteral("SELECT COUNT(*) FROM TFX_PRODUTOS WHERE FOTO = 'a.jpg'")),
        QStringLiteral("2"));
    m_isql->run(QStringLiteral("DROP TABLE TFX_PRODUTOS; COMMIT;"));
}

// Each row gives a field, a value and the server's message.
void TestFirebirdDriver::updateRefusedByServer_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // Sent as the server can hold it, so that the server refuses rather than we cut it short.
    QTest::newRow("number beyond SMALLINT")
        << "QTD" << QVariant(qint64(70000))
        << "Dynamic SQL Error\nSQL error code = -303\n"
           "arithmetic exception, numeric overflow, or string truncation\n"
           "numeric value is out of range";
    QTest::newRow("text longer than the column")
        << "UNIDADE" << QVariant(QStringLiteral("UNIDADES"))
        << "Dynamic SQL Error\nSQL error code = -303\n"
           "arithmetic exception, numeric overflow, or string truncation\n"
           "string right truncation\nexpected length 2, actual 8";
    QTest::newRow("text that is no number")
        << "QTD" << QVariant(QStringLiteral("doze"))
        << "Dynamic SQL Error\nSQL error code = -303\nconversion error from string \"doze\"";
}

void TestFirebirdDriver::updateRefusedByServer()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // The table is recreated for every data row and holds QTD 12 and UNIDADE 'UN'.
    QVERIFY(m_isql->run(QStringLiteral(R"(
RECREATE TABLE TFX_ESTOQUE (PRODUTO VARCHAR(15), QTD SMALLINT, UNIDADE VARCHAR(2));
COMMIT;
INSERT INTO TFX_ESTOQUE VALUES ('001', 12, 'UN');
COMMIT;
)")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM TFX_ESTOQUE"));
    const auto rows = allRows(*cursor);
    QCOMPARE(errorText([&] {
                 connection().updateRecord(
                     updateOf(*cursor, rows[0], QStringLiteral("TFX_ESTOQUE"), field, value));
             }),
             message);
    // "12UN" shows that the refused update left both columns unchanged.
    QCOMPARE(m_isql->value(QStringLiteral("SELECT QTD || UNIDADE FROM TFX_ESTOQUE")),
             QStringLiteral("12UN"));
    m_isql->run(QStringLiteral("DROP TABLE TFX_ESTOQUE; COMMIT;"));
}

void TestFirebirdDriver::serverStoppedAndStartedAgain()
{
    // A server of its own, so that stopping it disturbs no other test.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // start writes env.sh into the directory, and the server name is read from that file.
    QVERIFY(testServers(QStringLiteral("start"), dir.path()));
    const QString serverName =
        exportedValue(dir.filePath(QStringLiteral("env.sh")), QStringLiteral("TARIFEX_FB_SERVER"));
    QVERIFY(!serverName.isEmpty());
    // A direct connection, not one through Database, so that broken() can be checked on it.
    auto connection = firebird::connect(serverName, m_user, m_password);
    const QString probe = QStringLiteral("SELECT 1 FROM RDB$DATABASE");
    QCOMPARE(allRows(*connection->query(probe)).size(), 1);
    // A cursor left open across the restart.
    auto openCursor = connection->query(QStringLiteral("SELECT * FROM RDB$RELATIONS"));

    QVERIFY(testServers(QStringLiteral("stop"), dir.path()));
    // The first use after the stop sees the lost attachment.
    const QString lost = errorText([&] { connection->query(probe); });
    QVERIFY2(lost.startsWith(QStringLiteral("Error reading data from the connection.")) ||
                 lost.startsWith(QStringLiteral("Error writing data to the connection.")) ||
                 lost.startsWith(QStringLiteral("connection shutdown")),
             qPrintable(lost));
    // broken() turns true once the loss is seen.
    QVERIFY(static_cast<firebird::FirebirdConnection&>(*connection).broken());
    // While the server is down each use tries again and says why it cannot connect.
    QVERIFY2(errorText([&] {
                 connection->query(probe);
             }).startsWith(QStringLiteral("Unable to complete network request to host")),
             qPrintable(errorText([&] { connection->query(probe); })));
    QVariantList row;
    // The cursor opened before the stop fails on its next fetch with an engine error.
    QVERIFY(errorText([&] { openCursor->next(row); }) != QStringLiteral("<no error>"));

    QVERIFY(testServers(QStringLiteral("start"), dir.path()));
    // After the restart the same connection object works again and is no longer broken.
    QCOMPARE(allRows(*connection->query(probe)).size(), 1);
    QVERIFY(!static_cast<firebird::FirebirdConnection&>(*connection).broken());
    // The cursor is released before the connection, and both before the server stops.
    openCursor.reset();
    connection.reset();
    // The private server is stopped again at the end.
    QVERIFY(testServers(QStringLiteral("stop"), dir.path()));
}

} // namespace tfx
