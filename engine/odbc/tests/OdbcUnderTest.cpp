/*
 * Adapts the ODBC driver to the shared ServerUnderTest checks, with PostgreSQL behind it. The
 * constructor takes the login from odbcLogin(). Only when there is a login does it open a psql
 * script as TARIFEX_PG_USER, and missing() reports the other case. Methods that read m_login or
 * m_psql depend on that login being there. Test data goes in and is checked through psql, while
 * configure() and connect() reach the server through the driver. The remaining methods supply the
 * SQL spellings, fixture tables, expected data rows and messages that the shared checks compare
 * with what the driver returns.
 */
#include "OdbcUnderTest.h"

#include "OdbcConnection.h"
#include "OdbcDriver.h"

#include <QDateTime>
#include <QTest>

namespace tfx::test {

namespace {

// Written into tfx_text's varchar and text columns by createFixtures. The char column gets the
// word alone, without the space and euro sign.
const QString kAccents = QStringLiteral("A\u00e7\u00e3o \u20ac"); // "Ação €"

} // namespace

OdbcUnderTest::OdbcUnderTest() : m_login(odbcLogin())
{
    // m_psql stays empty without a login, so run() and value() can be used only when missing() is
    // empty.
    if (m_login)
        m_psql.emplace(psqlAs(qEnvironmentVariable("TARIFEX_PG_USER")));
}

QString OdbcUnderTest::missing() const
{
    // An empty string means the ODBC server can be used; otherwise the noOdbc text says why not.
    return m_login ? QString() : QString::fromLatin1(noOdbc);
}

void OdbcUnderTest::configure(Database& database, const QString& name,
                              const QString& password) const
{
    // The data source name comes from the caller, while the user is taken from the environment
    // login.
    useOdbc(database, ServerLogin{name, m_login->user, password});
}

std::unique_ptr<Connection> OdbcUnderTest::connect() const
{
    return odbc::connect(m_login->name, m_login->user, m_login->password);
}

bool OdbcUnderTest::broken(Connection& connection) const
{
    // The connection must be an OdbcConnection, as made by connect() above; static_cast does not
    // check this.
    return static_cast<odbc::OdbcConnection&>(connection).broken();
}

bool OdbcUnderTest::run(const QString& sql) const
{
    return m_psql->run(sql);
}

QString OdbcUnderTest::value(const QString& select) const
{
    return m_psql->value(select);
}

bool OdbcUnderTest::recreate(const QString& table, const QString& columns) const
{
    // Maps the portable placeholders to PostgreSQL types. For example, "id integer, m {memo}"
    // becomes "id integer, m text", and {unicode} becomes varchar(255).
    QString ddl = columns;
    ddl.replace(QStringLiteral("{real}"), QStringLiteral("real"))
        .replace(QStringLiteral("{memo}"), QStringLiteral("text"))
        .replace(QStringLiteral("{unicode}"), QStringLiteral("varchar(255)"));
    // Both %1 take the table name, so any table of that name is dropped before the new one is
    // created in the same script.
    return run(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (%2);").arg(table, ddl));
}

void OdbcUnderTest::drop(const QString& table) const
{
    // Without IF EXISTS, a missing table makes run() fail, and that result is not looked at here.
    run(QStringLiteral("DROP TABLE %1;").arg(table));
}

QString OdbcUnderTest::storedLiteral(const QString& text) const
{
    // The server holds Unicode and converts from the client's encoding.
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString OdbcUnderTest::selectOnce(const QString& expression) const
{
    // PostgreSQL accepts a SELECT without FROM, so "1 + 1" becomes "SELECT 1 + 1" and yields one
    // row.
    return QStringLiteral("SELECT ") + expression;
}

QString OdbcUnderTest::manyRowsSelect() const
{
    // The pg_class system catalog gives many rows without needing any fixture table.
    return QStringLiteral("SELECT * FROM pg_class");
}

bool OdbcUnderTest::createFixtures() const
{
    // These are the same tables and rows that TestOdbcDriver::initTestCase creates. Row 1 of
    // tfx_kinds fills every column, row 2 sets only id, and tfx_precos rows go in out of index
    // order. %1 is kAccents, and %2 is the accented word that fits char(10).
    return run(QStringLiteral(R"(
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
                   .arg(kAccents, QStringLiteral("A\u00e7\u00e3o")));
}

void OdbcUnderTest::dropFixtures() const
{
    run(QStringLiteral("DROP TABLE IF EXISTS tfx_kinds, tfx_text, tfx_precos;"));
}

void OdbcUnderTest::refusedConnectionRows() const
{
    QTest::newRow("unknown data source")
        << QStringLiteral("no_such_dsn") << m_login->password
        << QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                          "driver specified");
    QTest::newRow("wrong password")
        << m_login->name << QStringLiteral("wrong")
        << QStringLiteral("[unixODBC]connection to server at \"127.0.0.1\", port %1 failed: FATAL: "
                          " password authentication failed for user \"%2\"")
               .arg(qEnvironmentVariable("TARIFEX_PG_PORT"), m_login->user);
}

void OdbcUnderTest::columnKindRows() const
{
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
    // The server holds 13:45:10.123456, and the driver is expected to return 123 milliseconds.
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

void OdbcUnderTest::textRows() const
{
    QTest::newRow("varchar") << "v" << kAccents;
    QTest::newRow("char") << "c" << QStringLiteral("A\u00e7\u00e3o");
    QTest::newRow("text") << "m" << kAccents;
}

void OdbcUnderTest::refusedUpdateRows() const
{
    // 70000 is above 32767, the largest smallint, so the server refuses it and the driver passes
    // the message on.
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

QString OdbcUnderTest::rejectedStatement() const
{
    return QStringLiteral("SELECT nope");
}

QString OdbcUnderTest::rejectionMessage() const
{
    // The server's error comes first, then the driver's own line, joined by ";\n".
    return QStringLiteral("ERROR: column \"nope\" does not exist;\n"
                          "Error while executing the query");
}

bool OdbcUnderTest::isLostServer(const QString& message) const
{
    // Any error at all counts as a lost server here, whatever its text.
    return message != QStringLiteral("<no error>");
}

QString OdbcUnderTest::unreachableServer() const
{
    // The text expected in the error when the server cannot be reached.
    return QStringLiteral("Connection refused");
}

} // namespace tfx::test
