// The database server is stopped while the price lookup window is open, then started again:
// the next search shows the engine's error in the error box, the window stays usable, and once
// the server is back the next search works without restarting the program. For Firebird and
// for PostgreSQL behind the ODBC data source, on servers of this test's own (stopping the
// shared ones would break the tests that run beside it).

#include "Application.h"
#include "DataSet.h"
#include "LookupScreen.h"
#include "PrivateServers.h"
#include "ProductGrid.h"
#include "PsqlScript.h"
#include "Session.h"
#include "UTarifex.h"
#include "UiTestSupport.h"

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;
using namespace tfx::reliability;

namespace {

// The stored form of a password in Vorlane.ini: three decimal digits per character.
QByteArray storedPassword(const QString& password)
{
    QByteArray stored;
    for (const QChar c : password)
        stored += QByteArray::number(c.unicode()).rightJustified(3, '0');
    return stored;
}

} // namespace

class TestServerFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serverStoppedAndStartedAgain_data();
    void serverStoppedAndStartedAgain();

private:
    bool loadFirebird(const QString& script) const;
    bool loadPostgres(const QString& script) const;

    QTemporaryDir m_temp;
    QTemporaryDir m_serverFolder;
    std::unique_ptr<test::PrivateServers> m_servers;
};

void TestServerFaults::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TARIFEX_SERVERS_DIR"))
        QSKIP("No test servers here: run scripts/test-servers.sh start DIR and source DIR/env.sh");
    QVERIFY(m_temp.isValid() && m_serverFolder.isValid());
    // A folder of its own, which the script opens to the servers' users.
    m_servers = std::make_unique<test::PrivateServers>(m_serverFolder.path());
    QVERIFY(m_servers->start(QStringLiteral("firebird")));
    QVERIFY(m_servers->start(QStringLiteral("postgres")));
    // The driver manager reads the data source files once, at the first connection.
    for (const char* name : {"ODBCSYSINI", "ODBCINI", "TARIFEX_PG_HOST", "TARIFEX_PG_PORT"})
        qputenv(name, m_servers->exported(QLatin1String(name)).toLocal8Bit());

    // The sample catalogue, as the generator writes it for each server.
    const QString firebirdScript = m_temp.filePath(QStringLiteral("firebird.sql"));
    const QString postgresScript = m_temp.filePath(QStringLiteral("postgres.sql"));
    QVERIFY(
        uitest::generateSampleCatalogue(m_temp.filePath(QStringLiteral("fb")),
                                        {QStringLiteral("--sql"), firebirdScript,
                                         QStringLiteral("--dialect"), QStringLiteral("firebird")}));
    QVERIFY(
        uitest::generateSampleCatalogue(m_temp.filePath(QStringLiteral("pg")),
                                        {QStringLiteral("--sql"), postgresScript,
                                         QStringLiteral("--dialect"), QStringLiteral("postgres")}));
    QVERIFY(loadFirebird(firebirdScript));
    QVERIFY(loadPostgres(postgresScript));
    Session::defaultSession().addPassword(QStringLiteral("2718203"));
}

void TestServerFaults::cleanupTestCase()
{
    if (!m_servers)
        return;
    m_servers->stop(QStringLiteral("firebird"));
    m_servers->stop(QStringLiteral("postgres"));
}

// The Firebird script is Windows-1252 text for isql (see SampleSqlExport).
bool TestServerFaults::loadFirebird(const QString& script) const
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                QStringLiteral("WIN1252"), QStringLiteral("-user"),
                m_servers->exported(QStringLiteral("TARIFEX_FB_USER")), QStringLiteral("-password"),
                m_servers->exported(QStringLiteral("TARIFEX_FB_PASSWORD")), QStringLiteral("-i"),
                script, m_servers->exported(QStringLiteral("TARIFEX_FB_SERVER"))});
    if (!isql.waitForFinished(120000) || isql.exitCode() != 0) {
        qWarning("isql failed: %s", isql.readAll().constData());
        return false;
    }
    return true;
}

// Loaded by the database's owner; the "MSSQL" profile logs in as sa, who may read and update.
bool TestServerFaults::loadPostgres(const QString& script) const
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const PsqlScript psql(m_servers->exported(QStringLiteral("TARIFEX_PG_HOST")),
                          m_servers->exported(QStringLiteral("TARIFEX_PG_PORT")),
                          m_servers->exported(QStringLiteral("TARIFEX_PG_USER")),
                          m_servers->exported(QStringLiteral("TARIFEX_PG_DATABASE")));
    return psql.run(QString::fromUtf8(file.readAll())) &&
           psql.run(QStringLiteral("GRANT SELECT, UPDATE ON ALL TABLES IN SCHEMA public TO sa;"));
}

void TestServerFaults::serverStoppedAndStartedAgain_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<QStringList>("lostMessages"); // one is in what the first search then says
    QTest::addColumn<QString>("downMessage");      // what each later one says while it is down

    if (!m_servers)
        return;
    QTest::newRow("Firebird")
        << QStringLiteral("firebird")
        << "Tipo=Interbase\nCaminho=" +
               m_servers->exported(QStringLiteral("TARIFEX_FB_SERVER")).toLocal8Bit()
        << QStringList{QStringLiteral("Error reading data from the connection."),
                       QStringLiteral("Error writing data to the connection."),
                       QStringLiteral("connection shutdown")}
        << QStringLiteral("Unable to complete network request to host \"127.0.0.1\".");
    QTest::newRow("PostgreSQL through ODBC")
        << QStringLiteral("postgres")
        << "Tipo=MSSQL\nSenhaBD=Sim\nSenhaCriptografada=" +
               storedPassword(m_servers->exported(QStringLiteral("TARIFEX_ODBC_SA_PASSWORD"))) +
               "\nCaminho=" + m_servers->exported(QStringLiteral("TARIFEX_ODBC_DSN")).toLocal8Bit()
        << QStringList{QStringLiteral("The connection has been lost."),
                       QStringLiteral("server closed the connection unexpectedly"),
                       QStringLiteral("could not receive data from server"),
                       QStringLiteral("could not send data to server")}
        << QStringLiteral("Connection refused");
}

void TestServerFaults::serverStoppedAndStartedAgain()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, configuration);
    QFETCH(QStringList, lostMessages);
    QFETCH(QString, downMessage);

    LookupScreen::configure(configuration);
    LookupScreen screen;
    screen.open();
    QCOMPARE(screen.takeErrors(), QStringList());
    screen.search("EDescricao", QStringLiteral("CAMISA"));
    const QStringList camisas = screen.productCodes();
    QVERIFY(!camisas.isEmpty());
    QCOMPARE(screen.takeErrors(), QStringList());

    const QString port = m_servers->exported(server == QLatin1String("firebird")
                                                 ? QStringLiteral("TARIFEX_FB_PORT")
                                                 : QStringLiteral("TARIFEX_PG_PORT"));
    QVERIFY(m_servers->stop(server));

    // The next search: one error box with the engine's text, an empty grid, the window usable.
    screen.search("EDescricao", QStringLiteral("CAMISA"));
    QStringList errors = screen.takeErrors();
    qInfo() << "after the stop:" << errors;
    QCOMPARE(errors.size(), 1);
    QVERIFY2(std::any_of(lostMessages.begin(), lostMessages.end(),
                         [&](const QString& m) { return errors[0].contains(m); }),
             qPrintable(errors[0]));
    QVERIFY(screen.window().isVisible());
    QCOMPARE(screen.grid()->model()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), screen.box("EDescricao"));

    // While the server is down every search and reset tries again and says why it cannot.
    screen.tab();
    QCOMPARE(QApplication::focusWidget(), screen.box("EAplicacao"));
    errors = screen.takeErrors();
    qInfo() << "while down:" << errors;
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(downMessage), qPrintable(errors[0]));
    QVERIFY(screen.photoCommand());
    QCOMPARE(screen.takeErrors(), QStringList());

    // Back on the same port: the next entry and search work in the same window.
    QVERIFY(m_servers->start(server));
    QCOMPARE(m_servers->exported(server == QLatin1String("firebird")
                                     ? QStringLiteral("TARIFEX_FB_PORT")
                                     : QStringLiteral("TARIFEX_PG_PORT")),
             port);
    screen.tab(true);
    QCOMPARE(QApplication::focusWidget(), screen.box("EDescricao"));
    QCOMPARE(screen.takeErrors(), QStringList());
    QVERIFY(screen.grid()->model()->rowCount() > 0);
    screen.search("EDescricao", QStringLiteral("CAMISA"));
    QCOMPARE(screen.takeErrors(), QStringList());
    QCOMPARE(screen.productCodes(), camisas);
    QVERIFY(screen.photoCommand());
    QCOMPARE(screen.takeErrors(), QStringList());
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestServerFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverfaults.moc"
