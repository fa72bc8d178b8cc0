/*
 * Supplies the Firebird pieces of driver tests: the login from firebirdLogin, SQL run through an
 * isql script, connections from firebird::connect, table definitions, fixture rows and the exact
 * server messages to expect. m_login decides availability. Every method except the constructor and
 * missing() dereferences it, and run and value also need m_isql, so they may be called only when
 * missing() returns an empty string. The row methods feed QTest rows in the column order the
 * calling test declared.
 */
#include "FirebirdUnderTest.h"

#include "FirebirdConnection.h"
#include "FirebirdDriver.h"

#include <QDateTime>
#include <QTest>
#include <ibase.h>

namespace tfx::test {

namespace {

const QString kAccents = QStringLiteral("A\u00e7\u00e3o \u20ac"); // "Ação €"
const char kAccentsHex[] = "41E7E36F2080";                        // the same in Windows-1252

} // namespace

FirebirdUnderTest::FirebirdUnderTest() : m_login(firebirdLogin())
{
    // The isql runner is built from the login and exists only when there is one.
    if (m_login)
        m_isql.emplace(isqlFor(*m_login));
}

QString FirebirdUnderTest::missing() const
{
    // An empty string means a server is available; otherwise the noFirebird text gives the reason.
    return m_login ? QString() : QString::fromLatin1(noFirebird);
}

void FirebirdUnderTest::configure(Database& database, const QString& name,
                                  const QString& password) const
{
    // The database name and password are the caller's, and the user is always the login's.
    useFirebird(database, ServerLogin{name, m_login->user, password});
}

std::unique_ptr<Connection> FirebirdUnderTest::connect() const
{
    return firebird::connect(m_login->name, m_login->user, m_login->password);
}

bool FirebirdUnderTest::broken(Connection& connection) const
{
    // The cast holds only for connections made by connect() above.
    return static_cast<firebird::FirebirdConnection&>(connection).broken();
}

bool FirebirdUnderTest::run(const QString& sql) const
{
    // COMMIT is appended so that each script's changes persist, and the result is isql's success.
    return m_isql->run(sql + QStringLiteral("\nCOMMIT;"));
}

QString FirebirdUnderTest::value(const QString& select) const
{
    return m_isql->value(select);
}

bool FirebirdUnderTest::recreate(const QString& table, const QString& columns) const
{
    QString ddl = columns;
    // QString::replace edits ddl in place: "{real}" becomes FLOAT, "{memo}" becomes a text blob
    // and "{unicode}" becomes a UTF8 VARCHAR(255).
    ddl.replace(QStringLiteral("{real}"), QStringLiteral("FLOAT"))
        .replace(QStringLiteral("{memo}"), QStringLiteral("BLOB SUB_TYPE TEXT"))
        .replace(QStringLiteral("{unicode}"), QStringLiteral("VARCHAR(255) CHARACTER SET UTF8"));
    // RECREATE replaces an existing table of that name or creates a new one.
    return run(QStringLiteral("RECREATE TABLE %1 (%2);").arg(table, ddl));
}

void FirebirdUnderTest::drop(const QString& table) const
{
    // The result is ignored, so a missing table goes unnoticed.
    run(QStringLiteral("DROP TABLE %1;").arg(table));
}

// The argument is unused: the stored bytes are the same for any column and are given as a hex
// literal, so that the comparison is made by bytes.
QString FirebirdUnderTest::storedLiteral(const QString&) const
{
    // The database has no character set of its own: its text columns hold the bytes we sent.
    return QStringLiteral("x'%1'").arg(QLatin1String(kAccentsHex));
}

QString FirebirdUnderTest::selectOnce(const QString& expression) const
{
    // RDB$DATABASE holds exactly one row, so the expression is evaluated once.
    return QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(expression);
}

QString FirebirdUnderTest::manyRowsSelect() const
{
    // A system table, used here only for its number of rows.
    return QStringLiteral("SELECT * FROM RDB$RELATIONS");
}

bool FirebirdUnderTest::createFixtures() const
{
    // The inner COMMIT makes the new tables usable by the inserts after it, and run adds the last
    // one. %1 puts the hex bytes into the column without character set, %2 puts the accented text
    // into the others, and %3 completes the ISO8859_1 value. Row 2 sets only ID, so every other
    // column is NULL, and the TFX_PRECOS rows go in as C, B, A.
    return run(QStringLiteral(R"(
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
)")
                   .arg(QLatin1String(kAccentsHex), kAccents, QStringLiteral("\u00e7\u00e3")));
}

void FirebirdUnderTest::dropFixtures() const
{
    // One script drops all three fixture tables, and its result is ignored.
    run(QStringLiteral("DROP TABLE TFX_KINDS; DROP TABLE TFX_TEXT; DROP TABLE TFX_PRECOS;"));
}

void FirebirdUnderTest::refusedConnectionRows() const
{
    // This takes the text after the first ':', so "host:/data/x.fdb" gives "/data/x.fdb"; a name
    // with no ':' is kept whole.
    const QString database = m_login->name.mid(m_login->name.indexOf(QLatin1Char(':')) + 1);
    // Each row gives a server name, a password and the expected message.
    QTest::newRow("wrong password")
        << m_login->name << QStringLiteral("wrong")
        << QStringLiteral("Your user name and password are not defined. Ask your database "
                          "administrator to set up a Firebird login.");
    // Appending ".missing" names a file that does not exist on the same server.
    QTest::newRow("no such database")
        << m_login->name + QStringLiteral(".missing") << m_login->password
        << QStringLiteral("I/O error during \"open\" operation for file \"%1.missing\"\n"
                          "Error while trying to open file\nNo such file or directory")
               .arg(database);
    // Port 1 on the loopback: nobody listens there.
    QTest::newRow("no server") << QStringLiteral("127.0.0.1/1:") + database << m_login->password
                               << QStringLiteral("Unable to complete network request to host "
                                                 "\"127.0.0.1\".\nFailed to establish a "
                                                 "connection.*");
}

// Each row gives a column, its field type, its described size and the value read from row ID 1.
// Size is nonzero only for the text columns, and TM and TS expect .123 from the stored .1234.
void FirebirdUnderTest::columnKindRows() const
{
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
    // OCTETS text keeps its bytes and is typed Bytes.
    QTest::newRow("CHAR OCTETS") << "OC" << FieldType::Bytes << 3 << QVariant(QByteArray("ABC"));
}

void FirebirdUnderTest::textRows() const
{
    QTest::newRow("no character set, Windows-1252 bytes") << "N" << kAccents;
    QTest::newRow("WIN1252") << "W" << kAccents;
    QTest::newRow("UTF8, converted by the server") << "U" << kAccents;
    QTest::newRow("UTF8 text blob") << "M" << kAccents;
    // The CHAR(10) value comes back without its blank padding.
    QTest::newRow("ISO8859_1 CHAR") << "C" << QStringLiteral("A\u00e7\u00e3o");
}

// The messages are the server's own. 70000 exceeds SMALLINT and is sent widened, so that the
// server, not the driver, refuses it.
void FirebirdUnderTest::refusedUpdateRows() const
{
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

QString FirebirdUnderTest::rejectedStatement() const
{
    return QStringLiteral("SELECT NOPE FROM RDB$DATABASE");
}

QString FirebirdUnderTest::rejectionMessage() const
{
    // Five lines, matching the five entries checkRejection expects.
    return QStringLiteral("Dynamic SQL Error\nSQL error code = -206\n"
                          "Column unknown\nNOPE\nAt line 1, column 8");
}

void FirebirdUnderTest::checkRejection(const EDBEngineError& error) const
{
    QCOMPARE(error.entries().size(), 5);
    QCOMPARE(error.code(), int(isc_dsql_error));
}

bool FirebirdUnderTest::isLostServer(const QString& message) const
{
    // Any of these three opening lines counts as a lost server.
    return message.startsWith(QStringLiteral("Error reading data from the connection.")) ||
           message.startsWith(QStringLiteral("Error writing data to the connection.")) ||
           message.startsWith(QStringLiteral("connection shutdown"));
}

QString FirebirdUnderTest::unreachableServer() const
{
    // Only a prefix: the host name and the reason follow it.
    return QStringLiteral("Unable to complete network request to host");
}

} // namespace tfx::test
