/*
 * Runs one contract of driver behaviour against a real server as a Qt Test object, with every
 * server-specific detail coming from the ServerUnderTest it owns. initTestCase skips the whole
 * object when the server reports something missing; otherwise it creates fixtures and opens one
 * shared Database whose Connection each test reaches through connection(). Data-driven tests
 * declare their columns here, but the server object adds the rows, so each server supplies its own
 * expected types, texts and messages. Update tests create and drop their own tables, read rows
 * through a cursor and hand them back as a RecordUpdate, then check what was stored through
 * m_server's own value path rather than through the driver.
 */
#include "DriverContract.h"

#include "PrivateServers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tfx::test {

namespace {

// Used both as the value written and as the value expected back, so any loss in the driver's
// code-page conversion shows as a mismatch.
const QString kAccents = QStringLiteral("A\u00e7\u00e3o \u20ac"); // "Ação €"

// Calls next until it returns false and appends a copy of each row, so an already exhausted cursor
// yields an empty list.
QList<QVariantList> allRows(Cursor& cursor)
{
    QList<QVariantList> rows;
    QVariantList row;
    while (cursor.next(row))
        rows << row;
    return rows;
}

// Compared without regard to case so that a name matches whatever case the server reports; gives
// -1 when no column has that name, which columnKinds checks and updateOf passes on unchanged as
// the field index.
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
    // original carries the whole row as read, so the driver can find the row again by every
    // column's value, and field is an index into columns, not a name.
    RecordUpdate update;
    update.table = table;
    update.columns = cursor.columns();
    update.original = row;
    update.field = columnIndex(cursor, field);
    update.value = value;
    return update;
}

// Returns the message of the EDBEngineError the action throws, or the marker "<no error>" when it
// returns normally; other exception types are not caught here. Tests compare against the marker to
// assert that something failed.
QString errorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EDBEngineError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Set in the second run of serverStoppedAndStartedAgain: the folder of the suite's own server.
const char kOwnServer[] = "TARIFEX_OWN_SERVER";

} // namespace

DriverContract::DriverContract(std::unique_ptr<ServerUnderTest> server)
    : m_server(std::move(server))
{}

void DriverContract::initTestCase()
{
    // A QSKIP in initTestCase skips every test of this object, not just this function.
    if (!m_server->missing().isEmpty())
        QSKIP(qPrintable(m_server->missing()));
    QVERIFY(m_server->createFixtures());
    m_session = std::make_unique<Session>();
    m_database = std::make_unique<Database>(*m_session);
    m_database->setDatabaseName(QStringLiteral("Confeccao"));
    // The shared database logs in with the server's own name and password; refusedConnection
    // instead builds separate databases on the same session with other credentials.
    m_server->configure(*m_database, m_server->name(), m_server->password());
    m_database->open();
}

void DriverContract::cleanupTestCase()
{
    // The database goes first so its connection is closed before the fixtures are dropped;
    // dropFixtures runs only when initTestCase got past the skip and created them.
    m_database.reset();
    if (m_server->missing().isEmpty())
        m_server->dropFixtures();
}

void DriverContract::connectsThroughAlias()
{
    QVERIFY(m_database->connected());
    auto cursor = connection().query(m_server->selectOnce(QStringLiteral("1 AS one")));
    QCOMPARE(cursor->columns().size(), 1);
    QCOMPARE(cursor->columns()[0].name.toLower(), QStringLiteral("one"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // Read through toLongLong so that any integer variant the driver returns compares equal to 1.
    QCOMPARE(rows[0][0].toLongLong(), 1);
}

void DriverContract::refusedConnection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // the server's lines; a trailing * matches any rest
    // The server object adds the rows for the three columns declared above.
    m_server->refusedConnectionRows();
}

void DriverContract::refusedConnection()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // A separate Database, so that a refused login leaves the shared connection untouched.
    Database database(*m_session);
    m_server->configure(database, name, password);
    const QString text = errorText([&] { database.open(); });
    // A row whose message is "abc*" passes for any text starting with "abc"; any other message
    // must match exactly.
    if (message.endsWith(QLatin1Char('*')))
        QVERIFY2(text.startsWith(message.chopped(1)), qPrintable(text));
    else
        QCOMPARE(text, message);
    // A failed open must also leave the database disconnected.
    QVERIFY(!database.connected());
}

void DriverContract::rejectedStatementCarriesServerLines()
{
    try {
        connection().query(m_server->rejectedStatement());
        // Reached only when the rejected statement did not throw.
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message(), m_server->rejectionMessage());
        // Beyond the exact message, the server object checks its own details of the error.
        m_server->checkRejection(e);
    }
    // The connection stays usable.
    QCOMPARE(allRows(*connection().query(m_server->selectOnce(QStringLiteral("2")))).size(), 1);
}

void DriverContract::columnKinds_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    m_server->columnKindRows();
}

void DriverContract::columnKinds()
{
    QFETCH(QString, column);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_kinds WHERE id = 1"));
    const int index = columnIndex(*cursor, column);
    QVERIFY(index >= 0);
    const Column& described = cursor->columns()[index];
    // Compared as names so that a failure prints readable type names.
    QCOMPARE(fieldTypeName(described.type), fieldTypeName(type));
    QCOMPARE(described.size, size);
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    const QVariant read = rows[0][index];
    // Checked before the values because a QVariant comparison can treat values of different types
    // as equal; this demands the exact type the row expects.
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);
}

void DriverContract::nullInEveryKind()
{
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_kinds WHERE id = 2"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // Row 2 must have a value for every column, and every column but the first, the id, must be
    // NULL; a failure names the column.
    QCOMPARE(rows[0].size(), cursor->columns().size());
    for (int i = 1; i < rows[0].size(); ++i)
        QVERIFY2(rows[0][i].isNull(), qPrintable(cursor->columns()[i].name));
}

void DriverContract::textInProgramCodePage_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    m_server->textRows();
}

void DriverContract::textInProgramCodePage()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    auto cursor = connection().query(QStringLiteral("SELECT %1 FROM tfx_text").arg(column));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // First the stored text read back through the driver.
    QCOMPARE(rows[0][0].toString(), text);
    // And in a statement's text: the server compares it with the stored value.
    auto found = connection().query(
        QStringLiteral("SELECT COUNT(*) FROM tfx_text WHERE %1 = '%2'").arg(column, text));
    // Exactly one row must match, so the text survived conversion in both directions.
    QCOMPARE(allRows(*found)[0][0].toLongLong(), 1);
}

void DriverContract::tableInIndexOrder()
{
    // The table is opened by name with Inicio and Final as its index fields, and its rows must
    // come back in that order: the third column reads A, B, C.
    auto cursor = connection().table(QStringLiteral("Tfx_Precos"),
                                     {QStringLiteral("Inicio"), QStringLiteral("Final")});
    QCOMPARE(cursor->columns().size(), 3);
    QStringList titles;
    for (const auto& row : allRows(*cursor))
        titles << row[2].toString();
    QCOMPARE(titles, QStringList({"A", "B", "C"}));
}

void DriverContract::openCursorKeepsItsRowsWhenAnotherStatementRuns()
{
    auto first =
        connection().query(QStringLiteral("SELECT titulo1 FROM tfx_precos ORDER BY titulo1"));
    QVariantList row;
    QVERIFY(first->next(row));
    QCOMPARE(row[0].toString(), QStringLiteral("A"));
    // Another statement runs on the same connection between the first row and the rest of the
    // cursor.
    QCOMPARE(allRows(*connection().query(m_server->selectOnce(QStringLiteral("1")))).size(), 1);
    QStringList rest;
    for (const auto& r : allRows(*first))
        rest << r[0].toString();
    // The first cursor must still deliver the rows it had not yet returned.
    QCOMPARE(rest, QStringList({"B", "C"}));
}

void DriverContract::updateWritesOnlyThatRow()
{
    QVERIFY(m_server->recreate(
        QStringLiteral("tfx_produtos"),
        QStringLiteral("produto varchar(15), descricao varchar(80), preco numeric(15,2), "
                       "peso {real}, fator double precision, alterado timestamp, "
                       "unidade char(10), obs {memo}, inativo char(1), foto varchar(255)")));
    // Two rows that differ only in produto, so the update must tell them apart by that column
    // alone.
    for (const char* code : {"001", "002"}) {
        QVERIFY(m_server->run(
            QStringLiteral("INSERT INTO tfx_produtos VALUES ('%1', 'Camisa', 49.9, 0.3, "
                           "1.0e0 / 3, '2024-01-02 10:11:12.3456', 'UN', 'nota', 'F', NULL);")
                .arg(QLatin1String(code))));
    }
    auto cursor = connection().query(
        QStringLiteral("SELECT * FROM tfx_produtos WHERE inativo = 'F' ORDER BY produto"));
    const auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 2);
    // The single, the third, the price and the timestamp cut to the millisecond all find the
    // row again as read.
    connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("tfx_produtos"),
                                       QStringLiteral("foto"),
                                       QStringLiteral("C:\\Fotos\\camisa.jpg")));
    // Row 001 holds the new path.
    QCOMPARE(m_server->value(QStringLiteral("SELECT foto FROM tfx_produtos WHERE produto = '001'")),
             QStringLiteral("C:\\Fotos\\camisa.jpg"));
    // COALESCE turns NULL into the text null, since value returns text; row 002 must keep its
    // NULL.
    QCOMPARE(m_server->value(QStringLiteral(
                 "SELECT COALESCE(foto, 'null') FROM tfx_produtos WHERE produto = '002'")),
             QStringLiteral("null"));
    // A count of 2 shows that neither row lost its timestamp, description or note, so the update
    // touched only the chosen column.
    QCOMPARE(m_server->value(QStringLiteral(
                 "SELECT COUNT(*) FROM tfx_produtos WHERE alterado = '2024-01-02 10:11:12.3456'"
                 " AND descricao = 'Camisa' AND obs = 'nota'")),
             QStringLiteral("2"));
    m_server->drop(QStringLiteral("tfx_produtos"));
}

void DriverContract::updateWritesAccentsAndNull()
{
    QVERIFY(m_server->recreate(
        QStringLiteral("tfx_fotos"),
        QStringLiteral("produto varchar(15), foto varchar(255), foto_u {unicode}, nota {memo}")));
    QVERIFY(
        m_server->run(QStringLiteral("INSERT INTO tfx_fotos VALUES ('001', NULL, NULL, NULL);")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_fotos"));
    auto rows = allRows(*cursor);
    QCOMPARE(rows.size(), 1);
    // One update object is reused for the three columns.
    RecordUpdate update =
        updateOf(*cursor, rows[0], QStringLiteral("tfx_fotos"), QStringLiteral("foto"), kAccents);
    for (const QString& field :
         {QStringLiteral("foto"), QStringLiteral("foto_u"), QStringLiteral("nota")}) {
        update.field = columnIndex(*cursor, field);
        connection().updateRecord(update);
        // The written value becomes part of the original row, so the next update finds the row by
        // what it now holds; without this it would look for NULL in a column already written, and
        // a changed row is refused, as updateRefusedWhenRowChanged shows.
        update.original[update.field] = update.value;
    }
    // The foto side is built by storedLiteral, while foto_u is compared with the text as a plain
    // quoted literal.
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM tfx_fotos WHERE foto = %1"
                                            " AND foto_u = '%2'")
                                 .arg(m_server->storedLiteral(kAccents), kAccents)),
             QStringLiteral("1"));
    rows = allRows(*connection().query(QStringLiteral("SELECT foto, foto_u, nota FROM tfx_fotos")));
    // All three columns must read back through the driver as the same text.
    QCOMPARE(rows[0], QVariantList({kAccents, kAccents, kAccents}));

    // Back to NULL, found by the accented values just written.
    update.field = columnIndex(*cursor, QStringLiteral("foto"));
    // A null QVariant writes NULL; original still holds the accented values from the loop, so the
    // row is found by them.
    update.value = QVariant();
    connection().updateRecord(update);
    QCOMPARE(m_server->value(QStringLiteral("SELECT COUNT(*) FROM tfx_fotos WHERE foto IS NULL")),
             QStringLiteral("1"));
    m_server->drop(QStringLiteral("tfx_fotos"));
}

void DriverContract::updateRefusedWhenRowChanged()
{
    QVERIFY(m_server->recreate(
        QStringLiteral("tfx_produtos"),
        QStringLiteral("produto varchar(15), descricao varchar(80), foto varchar(255)")));
    QVERIFY(m_server->run(
        QStringLiteral("INSERT INTO tfx_produtos VALUES ('001', 'Camisa', 'a.jpg');")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_produtos"));
    const auto rows = allRows(*cursor);
    // Another statement changes a column after the row was read, so the read row no longer
    // matches.
    QVERIFY(m_server->run(QStringLiteral("UPDATE tfx_produtos SET descricao = 'Camiseta';")));
    try {
        connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("tfx_produtos"),
                                           QStringLiteral("foto"), QStringLiteral("b.jpg")));
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message(), QStringLiteral("Record changed by another user."));
        // The refusal carries both the message and the RecordChanged code, and the stored foto
        // must stay as it was.
        QCOMPARE(e.code(), dbierr::RecordChanged);
    }
    QCOMPARE(m_server->value(QStringLiteral("SELECT foto FROM tfx_produtos")),
             QStringLiteral("a.jpg"));
    m_server->drop(QStringLiteral("tfx_produtos"));
}

void DriverContract::updateRefusedForRowsAlike()
{
    QVERIFY(m_server->recreate(
        QStringLiteral("tfx_produtos"),
        QStringLiteral("produto varchar(15), foto varchar(255), inativo char(1)")));
    QVERIFY(
        m_server->run(QStringLiteral("INSERT INTO tfx_produtos VALUES ('001', 'a.jpg', 'F');\n"
                                     "INSERT INTO tfx_produtos VALUES ('001', 'a.jpg', 'T');")));
    // The query reads too few columns to tell the two rows apart.
    auto cursor = connection().query(QStringLiteral("SELECT produto, foto FROM tfx_produtos"));
    const auto rows = allRows(*cursor);
    // Both rows hold 001 and a.jpg in the columns read, so the update is refused, naming the count
    // 2.
    const QString text = errorText([&] {
        connection().updateRecord(updateOf(*cursor, rows[0], QStringLiteral("tfx_produtos"),
                                           QStringLiteral("foto"), QStringLiteral("b.jpg")));
    });
    QCOMPARE(text, QStringLiteral("2 records hold the values read; none was changed."));
    // Both rows keep a.jpg, so neither was written.
    QCOMPARE(
        m_server->value(QStringLiteral("SELECT COUNT(*) FROM tfx_produtos WHERE foto = 'a.jpg'")),
        QStringLiteral("2"));
    m_server->drop(QStringLiteral("tfx_produtos"));
}

void DriverContract::updateRefusedByServer_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // Sent as the server can hold it, so that the server refuses rather than we cut it short.
    m_server->refusedUpdateRows();
}

void DriverContract::updateRefusedByServer()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QVERIFY(m_server->recreate(QStringLiteral("tfx_estoque"),
                               QStringLiteral("produto varchar(15), qtd smallint, "
                                              "unidade varchar(2)")));
    QVERIFY(m_server->run(QStringLiteral("INSERT INTO tfx_estoque VALUES ('001', 12, 'UN');")));
    auto cursor = connection().query(QStringLiteral("SELECT * FROM tfx_estoque"));
    const auto rows = allRows(*cursor);
    QCOMPARE(errorText([&] {
                 connection().updateRecord(
                     updateOf(*cursor, rows[0], QStringLiteral("tfx_estoque"), field, value));
             }),
             message);
    // The row reads back as the concatenation of 12 and UN, so the refused update left it
    // unchanged.
    QCOMPARE(m_server->value(QStringLiteral("SELECT qtd || unidade FROM tfx_estoque")),
             QStringLiteral("12UN"));
    m_server->drop(QStringLiteral("tfx_estoque"));
}

void DriverContract::serverStoppedAndStartedAgain()
{
    const QString ownFolder = qEnvironmentVariable(kOwnServer);
    // An empty variable means this is the first run, which starts a server and runs this test
    // again in a child process; a set variable means this is that second run.
    if (ownFolder.isEmpty()) {
        // A server of its own, so that stopping it disturbs no other test, met by a second run
        // of this test that is given it as its server: an ODBC driver manager reads its data
        // sources once per process.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const PrivateServers own(dir.path());
        QVERIFY(own.start(m_server->serverKind()));
        QProcessEnvironment env = own.environment();
        env.insert(QLatin1String(kOwnServer), dir.path());
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The same test binary, given only this test function, with the private server's
        // environment plus the variable that marks the second run.
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("serverStoppedAndStartedAgain")});
        // 120000 ms, that is two minutes, for the whole child run.
        const bool finished = run.waitForFinished(120000);
        const QByteArray output = run.readAll();
        // The private server is stopped before the child's result is checked; on failure the
        // merged output of the child is shown.
        QVERIFY(own.stop(m_server->serverKind()));
        QVERIFY2(finished && run.exitCode() == 0, output.constData());
        return;
    }

    const PrivateServers own(ownFolder);
    // A connection of its own, apart from the shared database.
    auto connection = m_server->connect();
    const QString probe = m_server->selectOnce(QStringLiteral("1"));
    QCOMPARE(allRows(*connection->query(probe)).size(), 1);
    // A cursor left open while the server goes down.
    auto openCursor = connection->query(m_server->manyRowsSelect());

    QVERIFY(own.stop(m_server->serverKind()));
    const QString lost = errorText([&] { connection->query(probe); });
    // The first query after the stop must fail with a lost-server error and leave the connection
    // marked broken.
    QVERIFY2(m_server->isLostServer(lost), qPrintable(lost));
    QVERIFY(m_server->broken(*connection));
    // While the server is down each use tries again and says why it cannot connect.
    const QString refused = errorText([&] { connection->query(probe); });
    QVERIFY2(refused.contains(m_server->unreachableServer()), qPrintable(refused));
    QVariantList row;
    // A driver that reads open cursors ahead may still return rows; any other driver must fail on
    // next.
    if (!m_server->readsOpenCursorsAhead())
        QVERIFY(errorText([&] { openCursor->next(row); }) != QStringLiteral("<no error>"));

    QVERIFY(own.start(m_server->serverKind()));
    // After the restart the same connection must work again and no longer be broken.
    QCOMPARE(allRows(*connection->query(probe)).size(), 1);
    QVERIFY(!m_server->broken(*connection));
    openCursor.reset();
}

} // namespace tfx::test
