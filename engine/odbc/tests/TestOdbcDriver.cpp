/*
 * Runs the ODBC driver against a real PostgreSQL data source. It checks connecting, column types,
 * accented text, table order, overlapping cursors, row updates and recovery from a stopped server.
 * initTestCase reads the data source and login from the environment, builds fixture tables through
 * psql, then opens one Database that the tests share through connection(). m_psql sets up and
 * verifies data apart from the driver. Update tests rebuild their own tables and read the row back
 * through a cursor, so updateOf can send it as read. The server test reruns this executable
 * against a private server.
 */
#include "TestOdbcDriver.h"

#include "EDBEngineError.h"
#include "OdbcConnection.h"
#include "OdbcDriver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tfx {

namespace {

// The char(10) column of tfx_text holds this word without the space and euro sign.
const QString kAccents = QStringLiteral("A\u00e7\u00e3o \u20ac"); // "Ação €"

QList<QVariantList> allRows(Cursor& cursor)
{
    QList<QVariantList> rows;
    QVariantList row;
    // Each row filled by next() is appended as a copy, so reusing one row variable leaves the
    // earlier rows intact.
    while (cursor.next(row))
        rows << row;
    return rows;
}

int columnIndex(const Cursor& cursor, const QString& name)
{
    const auto& columns = cursor.columns();
    for (int i = 0; i < columns.size(); ++i) {
        // The match ignores case and the first match wins. When no column has the name, the result
        // is -1, which updateOf passes on as the field.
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
    // The described columns and the original values give the row as read. updateRecord compares
    // them with the stored row, as updateRefusedWhenRowChanged shows.
    update.columns = cursor.columns();
    update.original = row;
    update.field = columnIndex(cursor, field);
    update.value = value;
    return update;
}

QString errorText(const std::function<void()>& action)
{
    // Only EDBEngineError is caught; any other exception leaves the test.
    try {
        action();
    } catch (const EDBEngineError& e) {
        return e.message();
    }
    // Returned when the action throws nothing; the checks below compare with this text to see that
    // an action succeeded.
    return QStringLiteral("<no error>");
}

// Runs scripts/test-servers.sh for a private PostgreSQL server of one test.
bool testServers(const QString& command, const QString& dir)
{
    QProcess script;
    // With forwarded channels, the script's output goes straight into the test's log.
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // The script path comes from TARIFEX_SOURCE_DIR. The arguments are the command (start or
    // stop), the server directory and the server kind.
    script.start(QStringLiteral("bash"), {qEnvironmentVariable("TARIFEX_SOURCE_DIR") +
                                              QStringLiteral("/scripts/test-servers.sh"),
                                          command, dir, QStringLiteral("postgres")});
    // Returns false when the script runs past 60 seconds or exits with a nonzero code.
    return script.waitForFinished(60000) && script.exitCode() == 0;
}

QString exportedValue(const QString& envFile, const QLatin1String& name)
{
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Matches a line such as export TARIFEX_PG_PORT='5433' and captures 5433. The quotes are
    // optional, and MultilineOption lets ^ and $ match at each line. The name goes into the
    // pattern unescaped.
    const QRegularExpression line(QStringLiteral("^export %1='?([^'\\n]*)'?$").arg(name),
                                  QRegularExpression::MultilineOption);
    // An unmatched name captures an empty string, the same result as an unreadable file.
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

void TestOdbcDriver::initTestCase()
{
    m_dsn = qEnvironmentVariable("TARIFEX_ODBC_DSN");
    m_user = qEnvironmentVariable("TARIFEX_ODBC_USER");
    m_password = qEnvironmentVariable("TARIFEX_ODBC_PASSWORD");
    // Both the data source and the psql host are needed. QSKIP skips every test of the class and
    // leaves m_psql null.
    if (m_dsn.isEmpty() || qEnvironmentVariable("TARIFEX_PG_HOST").isEmpty())
        QSKIP("No ODBC data source: run scripts/test-servers.sh start DIR and source DIR/env.sh");
    m_psql = std::make_unique<PsqlScript>(
        qEnvironmentVariable("TARIFEX_PG_HOST"), qEnvironmentVariable("TARIFEX_PG_PORT"),
        qEnvironmentVariable("TARIFEX_PG_USER"), qEnvironmentVariable("TARIFEX_PG_DATABASE"));
    // Row 1 of tfx_kinds fills every column, and row 2 sets only id, so the rest are NULL.
    // tfx_precos rows go in out of index order so that an ordered read shows the ordering.
    QVERIFY(m_psql->run(QStringLiteral(R"(
DROP TABLE IF EXISTS tfx_kinds, tfx_text, tfx_precos;
CREATE TABLE tfx_kinds (id integer NOT NULL, vc varchar(20), ch char(5), si smallint,
  it integer, bi bigint, fl real, dp double precision, nu numeric(15,2), dt date, tm time,
  ts timestamp, memo text, bin bytea, bo boolean);
CREATE TABLE tfx_text (v varchar(30), c char(10), m text);
CREATE TABLE tfx_precos (inicio timestamp, final timestamp, titulo1 varchar(30));
INSERT INTO tfx_kinds VALUES (1, 'Camisa', 'UN', -7, 123456, 9000000000, 1.5, 2.25, 1234.56,
  '2024-02-29', '13:45:10.123456', '2024-02-29 13:45:10.123456', 'texto longo', '\x00ff10',
  true);
INSERT INTO tfx_kinds (id) VALUES (2);
INSERT INTO tfx_text VALUES ('%1', '%2', '%1');
INSERT INTO tfx_precos VALUES ('2024-03-01', '2024-03-31', 'C'), ('2024-01-01', '2024-12-31', 'B'),
  ('2024-01-01', '2024-06-30', 'A');
)")
                            .arg(kAccents, QStringLiteral("A\u00e7\u00e3o"))));
    // The session comes first, because each Database is built on it.
    m_session = std::make_unique<Session>();
    m_database = openDatabase(m_dsn, m_password);
}

void TestOdbcDriver::cleanupTestCase()
{
    // The database is closed before psql drops the tables it read.
    m_database.reset();
    // m_psql is null when initTestCase was skipped.
    if (m_psql)
        m_psql->run(QStringLiteral("DROP TABLE IF EXISTS tfx_kinds, tfx_text, tfx_precos;"));
}

std::unique_ptr<Database> TestOdbcDriver::openDatabase(const QString& dsn,
                                                       const QString& password) const
{
    auto database = std::make_unique<Database>(*m_session);
    database->setDatabaseName(QStringLiteral("Confeccao"));
    database->setAliasName(dsn);
    // The login goes in as the "USER NAME" and "password" parameters. A refused open() throws
    // EDBEngineError, as refusedConnection expects.
    database->params() << QStringLiteral("USER NAME=") + m_user
                       << QStringLiteral("password=") + password;
    database->open();
    return database;
}

void TestOdbcDriver::connectsThroughAlias()
{
    QVERIFY(m_database->connected());
    auto cursor = connection().query(QStringLiteral("SELECT 1 AS one"));
    QCOMPARE(cursor->columns().size(), 1);
    // The column name comes back in the lower case the server gives it.
    QCOMPARE(cursor->columns()[0].name, QStringLiteral("one"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // Reading through toLongLong makes the check hold for whichever integer type the driver
    // returns.
    QCOMPARE(rows[0][0].toLongLong(), 1);
}

void TestOdbcDriver::refusedConnection_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown data source")
        << QStringLiteral("no_such_dsn") << m_password
        << QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                          "driver specified");
    QTest::newRow("wrong password")
        << m_dsn << QStringLiteral("wrong")
        << QStringLiteral("[unixODBC]connection to server at \"127.0.0.1\", port %1 failed: FATAL: "
                          " password authentication failed for user \"%2\"")
               .arg(qEnvironmentVariable("TARIFEX_PG_PORT"), m_user);
}

void TestOdbcDriver::refusedConnection()
{
    QFETCH(QString, dsn);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // A fresh Database on the shared session, so the shared connection is left alone.
    Database database(*m_session);
    database.setAliasName(dsn);
    database.params() << QStringLiteral("USER NAME=") + m_user
                      << QStringLiteral("password=") + password;
    QCOMPARE(errorText([&] { database.open(); }), message);
    // A refused open leaves the database disconnected.
    QVERIFY(!database.connected());
}

void TestOdbcDriver::rejectedStatementCarriesDriverLines()
{
    // The expected message is the server's error, then ";\n", then the driver's line.
    QCOMPARE(errorText([&] { connection().query(QStringLiteral("SELECT nope")); }),
             QStringLiteral("ERROR: column \"nope\" does not exist;\n"
                            "Error while executing the query"));
    // The connection stays usable.
    QCOMPARE(allRows(*connection().query(QStringLiteral("SELECT 2"))).size(), 1);
}

void TestOdbcDriver::columnKinds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("varchar") << "vc" << FieldType::String << 20
                             << QVariant(QStringLiteral("Camisa"));
    QTest::newRow("char without its padding")
        << "ch" << FieldType::String << 5 << QVariant(QStringLiteral("UN"));
    QTest::newRow("smallint") << "si" << FieldType::SmallInt << 0 << QVariant(qint64(-7));
    QTest::newRow("integer") << "it" << FieldType::Integer << 0 << QVariant(qint64(123456));
    QTest::newRow("bigint") << "bi" << FieldType::LargeInt << 0 << QVariant(qint64(9000000000));
    QTest::newRow("real") << "fl" << FieldType::Float << 0 << QVariant(1.5);
    QTest::newRow("double precision") << "dp" << FieldType::Float << 0 << QVariant(2.25);
    QTest::newRow("numeric(15,2) as Float, exact")
        << "nu" << FieldType::Float << 0 << QVariant(1234.56);
    QTest::newRow("date") << "dt" << FieldType::Date << 0 << QVariant(QDate(2024, 2, 29));
    QTest::newRow("time to the millisecond")
        << "tm" << FieldType::Time << 0 << QVariant(QTime(13, 45, 10, 123));
    QTest::newRow("timestamp to the millisecond")
        << "ts" << FieldType::DateTime << 0
        << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123)));
    QTest::newRow("text") << "memo" << FieldType::Memo << 0
                          << QVariant(QStringLiteral("texto longo"));
    QTest::newRow("bytea") << "bin" << FieldType::Blob << 0
                           << QVariant(QByteArray::fromHex("00FF10"));
    QTest::newRow("boolean") << "bo" << FieldType::Boolean << 0 << QVariant(true);
}

void TestOdbcDriver::columnKinds()
{
    QFETCH(QString, column);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    // The table is read whole, and columns are found by name, so the checks do not depend on
    // column order.
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_kinds WHERE id = 1"));
    const int index = columnIndex(*cursor, column);
    QVERIFY(index >= 0);
    const Column& described = cursor->columns()[index];
    // For string columns, size is the declared length (20, 5); for other columns it is 0.
    QCOMPARE(fieldTypeName(described.type), fieldTypeName(type));
    QCOMPARE(described.size, size);
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    const QVariant read = rows[0][index];
    // QVariant equality can match numbers of different types. The type id is compared first, so an
    // int -7 would fail here though it equals qint64(-7).
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);
}

void TestOdbcDriver::nullInEveryKind()
{
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_kinds WHERE id = 2"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), cursor->columns().size());
    // Column 0 is id, which is NOT NULL and 2, so the loop starts at 1. The column name labels a
    // failing check.
    for (int i = 1; i < rows[0].size(); ++i)
        QVERIFY2(rows[0][i].isNull(), qPrintable(cursor->columns()[i].name));
}

void TestOdbcDriver::textWithAccents_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("varchar") << "v" << kAccents;
    QTest::newRow("char") << "c" << QStringLiteral("A\u00e7\u00e3o");
    QTest::newRow("text") << "m" << kAccents;
}

void TestOdbcDriver::textWithAccents()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    // The column name from the data row goes straight into the SQL.
    auto cursor = connection().query(QStringLiteral("SELECT %1 FROM tfx_text").arg(column));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // char(10) stores the word padded to ten characters, yet it is expected back without the
    // padding.
    QCOMPARE(rows[0][0].toString(), text);
    // And in a statement's text: the server compares it with the stored value.
    auto found = connection().query(
        QStringLiteral("SELECT COUNT(*) FROM tfx_text WHERE %1 = '%2'").arg(column, text));
    QCOMPARE(allRows(*found)[0][0].toLongLong(), 1);
}

void TestOdbcDriver::tableInIndexOrder()
{
    // The table and index field names are in mixed case. Rows come ordered by inicio, then final.
    // The two rows that start together are told apart by final, so A, which ends first, comes
    // before B, and C, which starts later, is last, though they were inserted as C, B, A.
    auto cursor = connection().table(QStringLiteral("Tfx_Precos"),
                                     {QStringLiteral("Inicio"), QStringLiteral("Final")});
    QCOMPARE(cursor->columns().size(), 3);
    QStringList titles;
    for (const auto& row : allRows(*cursor))
        titles << row[2].toString();
    QCOMPARE(titles, QStringList({"A", "B", "C"}));
}

void TestOdbcDriver::openCursorKeepsItsRowsWhenAnotherStatementRuns()
{
    auto first =
        connection().query(QStringLiteral("SELECT titulo1 FROM tfx_precos ORDER BY titulo1"));
    QVariantList row;
    // Only the first row is read before another statement runs on the same connection.
    QVERIFY(first->next(row));
    QCOMPARE(row[0].toString(), QStringLiteral("A"));
    QCOMPARE(allRows(*connection().query(QStringLiteral("SELECT 1"))).size(), 1);
    QStringList rest;
    for (const auto& r : allRows(*first))
        rest << r[0].toString();
    // The remaining rows must still arrive, in order, after the other statement's rows were read
    // in full.
    QCOMPARE(rest, QStringList({"B", "C"}));
}

void TestOdbcDriver::updateWritesOnlyThatRow()
{
    // Rows 001 and 002 differ only in produto. Only row 001 may change, and it is found by every
    // value read, including the inexact real and double ones.
    QVERIFY(m_psql->run(QStringLiteral(R"(
DROP TABLE IF EXISTS tfx_produtos;
CREATE TABLE tfx_produtos (produto varchar(15), descricao varchar(80), preco numeric(15,2),
  peso real, fator double precision, alterado timestamp, unidade char(10), obs text,
  inativo char(1), foto varchar(255));
INSERT INTO tfx_produtos VALUES
  ('001', 'Camisa', 49.9, 0.3, 1.0 / 3, '2024-01-02 10:11:12.345678', 'UN', 'nota', 'F', NULL),
  ('002', 'Camisa', 49.9, 0.3, 1.0 / 3, '2024-01-02 10:11:12.345678', 'UN', 'nota', 'F', NULL);
)")));
    auto cursor = connection().query(
        QStringLiteral("SELECT * FROM tfx_produtos WHERE inativo = 'F' ORDER BY produto"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 2);
    // The real, the third, the price and the timestamp cut to the millisecond all find the row
    // again as read.
    connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("tfx_produtos"),
                                       QStringLiteral("foto"),
                                       QStringLiteral("C:\\Fotos\\camisa.jpg")));
    QCOMPARE(m_psql->value(QStringLiteral("SELECT foto FROM tfx_produtos WHERE produto = '001'")),
             QStringLiteral("C:\\Fotos\\camisa.jpg"));
    // COALESCE turns NULL into 'null', showing that row 002 still holds NULL.
    QCOMPARE(m_psql->value(QStringLiteral(
                 "SELECT COALESCE(foto, 'null') FROM tfx_produtos WHERE produto = '002'")),
             QStringLiteral("null"));
}

void TestOdbcDriver::updateWritesAccentsAndNull()
{
    QVERIFY(m_psql->run(QStringLiteral(R"(
DROP TABLE IF EXISTS tfx_fotos;
CREATE TABLE tfx_fotos (produto varchar(15), foto varchar(255));
INSERT INTO tfx_fotos VALUES ('001', NULL);
)")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_fotos"));
    auto rows = allRows(*cursor);
    RecordUpdate update =
        updateOf(*cursor, rows[0], QStringLiteral("tfx_fotos"), QStringLiteral("foto"), kAccents);
    connection().updateRecord(update);
    // Counted by psql with the literal, so the server holds the same characters the driver sent.
    QCOMPARE(m_psql->value(
                 QStringLiteral("SELECT COUNT(*) FROM tfx_fotos WHERE foto = '%1'").arg(kAccents)),
             QStringLiteral("1"));
    // Read back through the driver, the value equals kAccents as a QString.
    QCOMPARE(allRows(*connection().query(QStringLiteral("SELECT foto FROM tfx_fotos")))[0][0],
             QVariant(kAccents));

    // Back to NULL, found by the accented value just written.
    update.original[update.field] = update.value;
    // An empty QVariant is written as NULL, which the count below confirms.
    update.value = QVariant();
    connection().updateRecord(update);
    QCOMPARE(m_psql->value(QStringLiteral("SELECT COUNT(*) FROM tfx_fotos WHERE foto IS NULL")),
             QStringLiteral("1"));
    m_psql->run(QStringLiteral("DROP TABLE tfx_fotos;"));
}

void TestOdbcDriver::updateRefusedWhenRowChanged()
{
    QVERIFY(m_psql->run(QStringLiteral(R"(
DROP TABLE IF EXISTS tfx_produtos;
CREATE TABLE tfx_produtos (produto varchar(15), descricao varchar(80), foto varchar(255));
INSERT INTO tfx_produtos VALUES ('001', 'Camisa', 'a.jpg');
)")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_produtos"));
    const auto rows = allRows(*cursor);
    // Changed through psql after the cursor read the row, so the values read no longer match the
    // stored row.
    QVERIFY(m_psql->run(QStringLiteral("UPDATE tfx_produtos SET descricao = 'Camiseta';")));
    try {
        connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("tfx_produtos"),
                                           QStringLiteral("foto"), QStringLiteral("b.jpg")));
        // Reached only when updateRecord does not throw.
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message(), QStringLiteral("Record changed by another user."));
        QCOMPARE(e.code(), dbierr::RecordChanged);
    }
    // The refused update left foto as it was.
    QCOMPARE(m_psql->value(QStringLiteral("SELECT foto FROM tfx_produtos")),
             QStringLiteral("a.jpg"));
}

void TestOdbcDriver::updateRefusedForRowsAlike()
{
    QVERIFY(m_psql->run(QStringLiteral(R"(
DROP TABLE IF EXISTS tfx_produtos;
CREATE TABLE tfx_produtos (produto varchar(15), foto varchar(255), inativo char(1));
INSERT INTO tfx_produtos VALUES ('001', 'a.jpg', 'F'), ('001', 'a.jpg', 'T');
)")));
    // The query reads too few columns to tell the two rows apart.
    auto cursor = connection().query(QStringLiteral("SELECT produto, foto FROM tfx_produtos"));
    const auto rows = allRows(*cursor);
    const QString text = errorText([&] {
        connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("tfx_produtos"),
                                           QStringLiteral("foto"), QStringLiteral("b.jpg")));
    });
    // Both rows match produto and foto, so 2 rows hold the values read and nothing is written.
    QCOMPARE(text, QStringLiteral("2 records hold the values read; none was changed."));
    QCOMPARE(
        m_psql->value(QStringLiteral("SELECT COUNT(*) FROM tfx_produtos WHERE foto = 'a.jpg'")),
        QStringLiteral("2"));
    m_psql->run(QStringLiteral("DROP TABLE tfx_produtos;"));
}

void TestOdbcDriver::updateRefusedByServer_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // The server's own refusals, passed on by the driver.
    QTest::newRow("number beyond smallint")
        << "qtd" << QVariant(qint64(70000))
        << "ERROR: value \"70000\" is out of range for type smallint;\n"
           "Error while executing the query";
    QTest::newRow("text longer than the column")
        << "unidade" << QVariant(QStringLiteral("UNIDADES"))
        << "ERROR: value too long for type character varying(2);\n"
           "Error while executing the query";
    QTest::newRow("text that is no number")
        << "qtd" << QVariant(QStringLiteral("doze"))
        << "ERROR: invalid input syntax for type smallint: \"doze\";\n"
           "Error while executing the query";
}

void TestOdbcDriver::updateRefusedByServer()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // Recreated for each data row, so every case starts from qtd 12 and unidade UN.
    QVERIFY(m_psql->run(QStringLiteral(R"(
DROP TABLE IF EXISTS tfx_estoque;
CREATE TABLE tfx_estoque (produto varchar(15), qtd smallint, unidade varchar(2));
INSERT INTO tfx_estoque VALUES ('001', 12, 'UN');
)")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_estoque"));
    const auto rows = allRows(*cursor);
    QCOMPARE(errorText([&] {
                 connection().updateRecord(
                     updateOf(*cursor, rows[0], QStringLiteral("tfx_estoque"), field, value));
             }),
             message);
    // "12UN" shows the refused update changed neither column.
    QCOMPARE(m_psql->value(QStringLiteral("SELECT qtd || unidade FROM tfx_estoque")),
             QStringLiteral("12UN"));
    m_psql->run(QStringLiteral("DROP TABLE tfx_estoque;"));
}

void TestOdbcDriver::serverStoppedAndStartedAgain()
{
    // Empty in the first run; in the rerun it holds the private server's directory.
    const QString ownServer = qEnvironmentVariable("TARIFEX_ODBC_OWN_SERVER");
    if (ownServer.isEmpty()) {
        // A server of its own, so that stopping it disturbs no other test, used by a second run
        // of this test: the driver manager reads the data source files once per process.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Starts a private server in the temporary directory, which leaves env.sh there.
        QVERIFY(testServers(QStringLiteral("start"), dir.path()));
        const QString envFile = dir.filePath(QStringLiteral("env.sh"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each value is read from env.sh. ODBCINI and ODBCSYSINI send the driver manager to the
        // private server's data source files.
        for (const char* name : {"ODBCINI", "ODBCSYSINI", "TARIFEX_PG_HOST", "TARIFEX_PG_PORT"})
            env.insert(QLatin1String(name), exportedValue(envFile, QLatin1String(name)));
        env.insert(QStringLiteral("TARIFEX_ODBC_OWN_SERVER"), dir.path());
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // Reruns this executable with only this test. The child sees TARIFEX_ODBC_OWN_SERVER and
        // takes the branch below.
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("serverStoppedAndStartedAgain")});
        // Allows two minutes. The merged output becomes the failure text.
        const bool finished = run.waitForFinished(120000);
        const QByteArray output = run.readAll();
        // The private server is stopped before the child's result is checked.
        QVERIFY(testServers(QStringLiteral("stop"), dir.path()));
        QVERIFY2(finished && run.exitCode() == 0, output.constData());
        // dir is removed when it goes out of scope here.
        return;
    }

    // A connection of its own, separate from the shared database's.
    auto connection = odbc::connect(m_dsn, m_user, m_password);
    auto& odbcConnection = static_cast<odbc::OdbcConnection&>(*connection);
    const QString probe = QStringLiteral("SELECT 1");
    // The port setting shows that the connection reaches the private server, not the shared one.
    QCOMPARE(allRows(*connection->query(QStringLiteral("SELECT current_setting('port')")))[0][0],
             QVariant(qEnvironmentVariable("TARIFEX_PG_PORT")));
    // A cursor left open across the stop and the restart, and released only after reconnecting.
    auto openCursor = connection->query(QStringLiteral("SELECT * FROM pg_class"));

    QVERIFY(testServers(QStringLiteral("stop"), ownServer));
    // The first use after the stop must fail and leave the connection broken.
    const QString lost = errorText([&] { connection->query(probe); });
    QVERIFY2(lost != QStringLiteral("<no error>"), qPrintable(lost));
    QVERIFY2(odbcConnection.broken(), qPrintable(lost));
    // While the server is down each use tries again and says why it cannot connect.
    const QString refused = errorText([&] { connection->query(probe); });
    // The second failure must come from a new connection attempt, which is why the refusal text is
    // expected.
    QVERIFY2(refused.contains(QStringLiteral("Connection refused")), qPrintable(refused));

    QVERIFY(testServers(QStringLiteral("start"), ownServer));
    // Once the server is back, the same connection object runs the probe and is no longer broken.
    QCOMPARE(allRows(*connection->query(probe)).size(), 1);
    QVERIFY(!odbcConnection.broken());
    openCursor.reset();
}

} // namespace tfx
