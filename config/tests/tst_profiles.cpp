// The connection profiles that Vorlane.ini selects, and how the engine resolves their lines.

#include "ConnectionProfile.h"
#include "Cursor.h"
#include "Database.h"
#include "EDBEngineError.h"
#include "PasswordDecoding.h"
#include "Session.h"
#include "Settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;

// Qt Test cases for the design-time values, the lines each connection profile writes, how the
// engine reads those lines for a driver or an alias, and a full connection made from Vorlane.ini.
class TestProfiles : public QObject
{
    Q_OBJECT

private slots:
    void designValues();
    void profileLines_data();
    void profileLines();
    void linesOverrideOnlyOwnSettings();
    void connectsThroughVorlaneIni_data();
    void connectsThroughVorlaneIni();
};

// setDesignValues gives a STANDARD-driver database named Confeccao with PATH, PARADOX and BCD
// lines, no alias, no login prompt and a kept connection.
void TestProfiles::designValues()
{
    Database db(Session::defaultSession());
    setDesignValues(db);
    QCOMPARE(db.databaseName(), QString("Confeccao"));
    QCOMPARE(db.driverName(), QString("STANDARD"));
    QCOMPARE(db.aliasName(), QString());
    QCOMPARE(db.params(), QStringList({"PATH=C:\\Vorlane\\Sistemas\\Talbrix\\Dados",
                                       "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"}));
    QVERIFY(!db.loginPrompt());
    QVERIFY(db.keepConnection());
}

// Each row gives applyConnectionProfile a Settings value and states the driver or alias chosen,
// the whole params list and the isolation level, starting from the design values.
void TestProfiles::profileLines_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("senhaBD");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("isolation");

    const int dirty = int(TransIsolation::DirtyRead);
    const int committed = int(TransIsolation::ReadCommitted);
    QTest::newRow("Standard default folder")
        << "Standard"
        << "N\u00e3o"
        << ""
        << "C:\\Sistemas\\Dados"
        << "STANDARD"
        << ""
        << QStringList{"PATH=C:\\Sistemas\\Dados", "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"}
        << dirty;
    // Interbase uses the Orquel alias with its own server, user and password lines; SenhaBD and
    // senha play no part.
    QTest::newRow("Interbase ignores password settings")
        << "Interbase"
        << "Sim"
        << "segredo"
        << "server01"
        << ""
        << "Orquel" << QStringList{"SERVER NAME=server01", "USER NAME=SYSDBA", "password=plumbvise"}
        << committed;
    // For MSSQL, Caminho names the alias, and only a SenhaBD of exactly "Sim" adds a password
    // line, even an empty one; "sim" below adds none.
    QTest::newRow("MSSQL no password") << "MSSQL"
                                       << "N\u00e3o"
                                       << ""
                                       << "LOJA"
                                       << ""
                                       << "LOJA" << QStringList{"USER NAME=sa"} << committed;
    QTest::newRow("MSSQL Sim empty password")
        << "MSSQL"
        << "Sim"
        << ""
        << "LOJA"
        << ""
        << "LOJA" << QStringList{"USER NAME=sa", "password="} << committed;
    QTest::newRow("MSSQL Sim password")
        << "MSSQL"
        << "Sim"
        << "abc"
        << "LOJA"
        << ""
        << "LOJA" << QStringList{"USER NAME=sa", "password=abc"} << committed;
    QTest::newRow("MSSQL sim lower case") << "MSSQL"
                                          << "sim"
                                          << "abc"
                                          << "LOJA"
                                          << ""
                                          << "LOJA" << QStringList{"USER NAME=sa"} << committed;
    // Tipo is matched with case, so "standard" and, in the next row, an empty Tipo keep driver
    // STANDARD but lose every line and get ReadCommitted instead of DirtyRead.
    QTest::newRow("standard lower case") << "standard"
                                         << ""
                                         << ""
                                         << "D:\\x"
                                         << "STANDARD"
                                         << "" << QStringList{} << committed;
    QTest::newRow("empty type") << ""
                                << ""
                                << ""
                                << "D:\\x"
                                << "STANDARD"
                                << "" << QStringList{} << committed;
}

void TestProfiles::profileLines()
{
    QFETCH(QString, tipo);
    QFETCH(QString, senhaBD);
    QFETCH(QString, senha);
    QFETCH(QString, caminho);
    QFETCH(QString, driver);
    QFETCH(QString, alias);
    QFETCH(QStringList, lines);
    QFETCH(int, isolation);

    Database db(Session::defaultSession());
    setDesignValues(db);
    // Fields in order: tipo, senhaBD, senhaCriptografada, senha, caminho.
    const Settings settings{tipo, senhaBD, "stored", senha, caminho};
    applyConnectionProfile(db, settings);
    QCOMPARE(db.driverName(), driver);
    QCOMPARE(db.aliasName(), alias);
    QCOMPARE(db.params(), lines);
    QCOMPARE(int(db.transIsolation()), isolation);
    QCOMPARE(db.databaseName(), QString("Confeccao"));
}

// paramValue reads the lines, matched without case and with the first line winning, only for keys
// the current alias or driver takes; other keys come from the alias or driver itself.
void TestProfiles::linesOverrideOnlyOwnSettings()
{
    Database db(Session::defaultSession());
    db.setAliasName("Orquel");
    db.params() = {"SERVER NAME=a:/x.fdb", "server name=ignored, the first line wins",
                   "USER NAME=SYSDBA", "password=plumbvise", "ODBC DSN=not an Orquel setting"};
    QCOMPARE(db.paramValue("SERVER NAME"), QString("a:/x.fdb"));
    QCOMPARE(db.paramValue("USER NAME"), QString("SYSDBA"));
    QCOMPARE(db.paramValue("PASSWORD"), QString("plumbvise"));
    QCOMPARE(db.paramValue("ODBC DSN"), QString());

    // Setting an alias clears the driver, and setting a driver below clears the alias.
    db.setAliasName("LOJA");
    QCOMPARE(db.driverName(), QString());
    QCOMPARE(db.paramValue("ODBC DSN"), QString("not an Orquel setting"));
    db.params() = {"USER NAME=sa"};
    // With no ODBC DSN line, the DSN is the alias name.
    QCOMPARE(db.paramValue("ODBC DSN"), QString("LOJA"));
    QCOMPARE(db.paramValue("SERVER NAME"), QString());

    db.setDriverName("STANDARD");
    QCOMPARE(db.aliasName(), QString());
    db.params() = {"PATH=/dados", "ENABLE BCD=TRUE"};
    QCOMPARE(db.paramValue("PATH"), QString("/dados"));
    // A key the lines leave out takes the driver's own value, here PARADOX.
    QCOMPARE(db.paramValue("DEFAULT DRIVER"), QString("PARADOX"));
    QCOMPARE(db.paramValue("ENABLE BCD"), QString("TRUE"));
}

// The stored form of a password in Vorlane.ini: three decimal digits per character.
static QString storedPassword(const QString& password)
{
    QString stored;
    // Each character's UTF-16 code becomes three decimal digits with leading zeros: "a" (97) gives
    // "097".
    for (const QChar c : password)
        stored += QStringLiteral("%1").arg(c.unicode(), 3, 10, QLatin1Char('0'));
    return stored;
}

void TestProfiles::connectsThroughVorlaneIni_data()
{
    QTest::addColumn<QString>("ini");     // section BDados without its header; %F the fixtures
    QTest::addColumn<QString>("sql");     // run once connected
    QTest::addColumn<QString>("message"); // the engine's text; empty: it works; trailing * a prefix
    QTest::addColumn<QString>("needs");   // the server variable the row needs, if any

    // Empty variables make the rows that name them skip in connectsThroughVorlaneIni.
    const QString fb = qEnvironmentVariable("TARIFEX_FB_SERVER");
    const QString dsn = qEnvironmentVariable("TARIFEX_ODBC_DSN");
    const QString sa = storedPassword(qEnvironmentVariable("TARIFEX_ODBC_SA_PASSWORD"));
    // Keeps the part after the first colon; with no colon, indexOf gives -1, mid(0) keeps the
    // whole text.
    const QString fbDatabase = fb.mid(fb.indexOf(QLatin1Char(':')) + 1);

    QTest::newRow("Standard") << "Tipo=Standard\nCaminho=%F"
                              << "SELECT COUNT(*) FROM customer"
                              << ""
                              << "";
    // A Standard profile on a missing folder fails only at the first query, so the lone "*" asks
    // just for a non-empty message.
    QTest::newRow("Standard, missing folder fails at first use")
        << "Tipo=Standard\nCaminho=%F/nowhere"
        << "SELECT COUNT(*) FROM customer"
        << "*"
        << "";
    QTest::newRow("Interbase") << "Tipo=Interbase\nCaminho=" + fb
                               << "SELECT COUNT(*) FROM RDB$DATABASE"
                               << ""
                               << "TARIFEX_FB_SERVER";
    QTest::newRow("Interbase, no server there")
        << "Tipo=Interbase\nCaminho=127.0.0.1/1:" + fbDatabase << ""
        << "Unable to complete network request to host \"127.0.0.1\".*"
        << "TARIFEX_FB_SERVER";
    QTest::newRow("MSSQL") << "Tipo=MSSQL\nSenhaBD=Sim\nSenhaCriptografada=" + sa +
                                  "\nCaminho=" + dsn
                           << "SELECT 1"
                           << ""
                           << "TARIFEX_ODBC_DSN";
    QTest::newRow("MSSQL, wrong password")
        << "Tipo=MSSQL\nSenhaBD=Sim\nSenhaCriptografada=" + storedPassword("errada") +
               "\nCaminho=" + dsn
        << ""
        << "*password authentication failed for user \"sa\""
        << "TARIFEX_ODBC_DSN";
    QTest::newRow("MSSQL, unknown alias")
        << "Tipo=MSSQL\nCaminho=NO_SUCH_ALIAS"
        << ""
        << "[unixODBC][Driver Manager]Data source name not found and no default driver "
           "specified"
        << "TARIFEX_ODBC_DSN";
}

// Vorlane.ini, its settings, the profile's lines and a real connection, end to end.
void TestProfiles::connectsThroughVorlaneIni()
{
    QFETCH(QString, ini);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(QString, needs);
    // Rows that need a server skip when its variable is empty, so the file-based rows still run
    // without servers.
    if (!needs.isEmpty() && qEnvironmentVariableIsEmpty(qPrintable(needs)))
        QSKIP(qPrintable(needs + " is not set: the test servers are not running"));

    QTemporaryDir dir;
    QVERIFY(QFile::copy(qEnvironmentVariable("TARIFEX_FIXTURES") + "/db/CUSTOMER.DB",
                        dir.filePath("CUSTOMER.DB")));
    QFile file(dir.filePath("Vorlane.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header and every line break are written as CRLF; toLatin1 writes each character as one
    // byte.
    file.write("[BDados]\r\n" + ini.replace("%F", dir.path()).replace("\n", "\r\n").toLatin1());
    file.close();

    // The real decoder reads SenhaCriptografada, so the MSSQL rows go through storedPassword and
    // back.
    const Settings settings = readSettings(file.fileName(), descriptografarSenha);
    Database db(Session::defaultSession());
    setDesignValues(db);
    QString text;
    try {
        buildConnection(db, settings);
        if (!sql.isEmpty()) {
            QVariantList row;
            QVERIFY(db.connection().query(sql)->next(row));
            QCOMPARE(row.size(), 1);
        }
    } catch (const EDBEngineError& e) {
        text = e.message();
    }
    // A trailing "*" asks for a non-empty message with that prefix, a leading "*" asks for that
    // suffix, and anything else asks for the exact text.
    if (message.endsWith(QLatin1Char('*')))
        QVERIFY2(text.startsWith(message.chopped(1)) && !text.isEmpty(), qPrintable(text));
    else if (message.startsWith(QLatin1Char('*')))
        QVERIFY2(text.endsWith(message.mid(1)), qPrintable(text));
    else
        QCOMPARE(text, message);
}

QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
