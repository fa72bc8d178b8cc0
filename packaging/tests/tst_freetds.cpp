// The SQL Server data source of docs/odbc as a shop's PC has it, through the FreeTDS driver
// (Debian's tdsodbc), opened by the price lookup window from its Vorlane.ini. No SQL Server is
// needed: the data source points at a port of this machine where nothing listens, so the
// driver itself answers, and its error is what the error box shows. The example's driver entry
// and data source are used as written; only the host and port are this machine's.

#include "Application.h"
#include "LookupScreen.h"
#include "ProductGrid.h"
#include "UTarifex.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tfx;
using namespace tfx::reliability;

namespace {

QByteArray readExample(const QString& name)
{
    QFile file(qEnvironmentVariable("TARIFEX_SOURCE_DIR") + QStringLiteral("/docs/odbc/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A port on 127.0.0.1 that was free a moment ago, so a connection there is refused.
quint16 closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

} // namespace

class TestFreeTds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void errorBoxShowsWhatWentWrong_data();
    void errorBoxShowsWhatWentWrong();

private:
    QTemporaryDir m_odbcFolder;
};

void TestFreeTds::initTestCase()
{
    const QByteArray drivers = readExample(QStringLiteral("odbcinst.ini"));
    const QByteArray sources = readExample(QStringLiteral("odbc.ini"));
    QVERIFY(!drivers.isEmpty() && !sources.isEmpty());
    const QRegularExpression driverLine(QStringLiteral("^Driver = (\\S+)$"),
                                        QRegularExpression::MultilineOption);
    const QString driver = driverLine.match(QString::fromUtf8(drivers)).captured(1);
    QVERIFY(!driver.isEmpty());
    if (!QFile::exists(driver))
        QSKIP(qPrintable(driver + QStringLiteral(" is missing: is tdsodbc installed?")));

    // The example's LOJA on this machine, a data source whose driver's library is missing and
    // one whose driver is not registered.
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    QByteArray loja = sources;
    loja.replace("Server = servidor", "Server = 127.0.0.1");
    loja.replace("Port = 1433", "Port = " + QByteArray::number(port));
    QVERIFY(loja.contains("Server = 127.0.0.1") &&
            loja.contains("Port = " + QByteArray::number(port)));
    const QByteArray missingDriver =
        "[Nowhere]\nDriver = " + m_odbcFolder.filePath("libnone.so").toLocal8Bit() + "\n";
    const QByteArray withoutDriver = "[SEM_DRIVER]\nDriver = Nowhere\nServer = 127.0.0.1\n"
                                     "[SEM_REGISTRO]\nDriver = Unregistered\nServer = 127.0.0.1\n";

    QVERIFY(m_odbcFolder.isValid());
    QVERIFY(writeFile(m_odbcFolder.filePath(QStringLiteral("odbcinst.ini")),
                      drivers + "\n" + missingDriver));
    QVERIFY(
        writeFile(m_odbcFolder.filePath(QStringLiteral("odbc.ini")), loja + "\n" + withoutDriver));
    // The driver manager reads these files at the first connection of the process.
    qputenv("ODBCSYSINI", m_odbcFolder.path().toLocal8Bit());
    qputenv("ODBCINI", m_odbcFolder.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
}

void TestFreeTds::errorBoxShowsWhatWentWrong_data()
{
    QTest::addColumn<QByteArray>("caminho"); // the data source Vorlane.ini names
    QTest::addColumn<QString>("shown");      // the error box's text

    QTest::newRow("SQL Server unreachable: FreeTDS answers")
        << QByteArray("LOJA")
        << QStringLiteral("[unixODBC][FreeTDS][SQL Server]Unable to connect: Adaptive Server is "
                          "unavailable or does not exist\n"
                          "[unixODBC][FreeTDS][SQL Server]Unable to connect to data source.");
    QTest::newRow("data source not defined")
        << QByteArray("LOJA2")
        << QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                          "driver specified.");
    QTest::newRow("driver not registered")
        << QByteArray("SEM_REGISTRO")
        << QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                          "driver specified.");
    QTest::newRow("driver not installed")
        << QByteArray("SEM_DRIVER")
        << QStringLiteral("[unixODBC][Driver Manager]Can't open lib '%1' : file not found.")
               .arg(m_odbcFolder.filePath(QStringLiteral("libnone.so")));
}

void TestFreeTds::errorBoxShowsWhatWentWrong()
{
    QFETCH(QByteArray, caminho);
    QFETCH(QString, shown);

    LookupScreen::configure("Tipo=MSSQL\nCaminho=" + caminho);
    LookupScreen screen;
    QElapsedTimer clock;
    clock.start();
    screen.open();
    // The creation sequence's connection and the first entry's reset each show the error; the
    // window stays up with an empty list.
    const QStringList errors = screen.takeErrors();
    qInfo("%s (%lld ms)", qPrintable(errors.value(0)), clock.elapsed());
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[0], shown);
    QCOMPARE(errors[1], errors[0]);
    QVERIFY(screen.window().isVisible());
    QCOMPARE(screen.grid()->model()->rowCount(), 0);
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestFreeTds test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_freetds.moc"
