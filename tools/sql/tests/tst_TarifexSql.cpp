// tarifex-sql as support staff run it: the real program over copies of tables Paradox wrote and
// tables our writer made, its output and exit status compared whole.
#include "ParadoxTableWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx::paradox;

namespace {

// The rows test escaping and number output: tabs, CR LF, backslashes, non-ASCII letters, large
// doubles and nulls in both text and money columns.
void writeTextTable(const QString& folder)
{
    ParadoxTableWriter w({{QStringLiteral("Id"), PxType::Long},
                          {QStringLiteral("Texto"), PxType::Alpha, 40},
                          {QStringLiteral("Valor"), PxType::Number},
                          {QStringLiteral("Preco"), PxType::Money}},
                         1);
    w.appendRow({1, QStringLiteral("tab\there"), 0.1, 1234.5});
    // 1e20 must print as 1e+20, and the text as line\nbreak\r\nend on one output line.
    w.appendRow({2, QStringLiteral("line\nbreak\r\nend"), 1e20, -0.25});
    w.appendRow({3, QStringLiteral("C:\\Fotos\\AÇÃO.jpg"), 1.0 / 3, QVariant()});
    // A null Texto gives an empty first cell; 123456789012345678.0 must come out rounded to 15
    // digits as 1.23456789012346e+17.
    w.appendRow({4, QVariant(), 123456789012345678.0, 0.0});
    w.write(folder, QStringLiteral("Textos"));
}

// Two rows whose quantities add to 30 + -4.5 = 25.5, the sum the "password given" case expects.
void writeProtectedTable(const QString& folder, const QString& name, const QByteArray& password)
{
    ParadoxWriterOptions options;
    options.password = password;
    ParadoxTableWriter w({{QStringLiteral("Produto"), PxType::Alpha, 15},
                          {QStringLiteral("Quantidade"), PxType::Number}},
                         0, options);
    w.appendRow({QStringLiteral("100001"), 30.0});
    w.appendRow({QStringLiteral("100002"), -4.5});
    w.write(folder, name);
}

} // namespace

class TestTarifexSql : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_data();
    void run();

private:
    QTemporaryDir m_dir;
    QString m_tables;
};

// Builds one temporary folder that all the cases share: copied fixture tables, written tables and
// an ini profile pointing at them.
void TestTarifexSql::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_tables = m_dir.filePath(QStringLiteral("tabelas"));
    QVERIFY(QDir().mkpath(m_tables));
    // The fixture folder comes from the TARIFEX_FIXTURES environment variable; the tables are
    // copied so that the tool never opens the originals.
    const QDir fixtures(qEnvironmentVariable("TARIFEX_FIXTURES"));
    for (const char* name : {"fields/date5.db", "fields/timestamp.db", "fields/logical.db",
                             "fields/bcd.db", "db/ROMAN8.db"}) {
        const QString from = fixtures.filePath(QString::fromLatin1(name));
        // The message on failure is the source path, so a missing fixture names itself.
        QVERIFY2(QFile::copy(from, QDir(m_tables).filePath(QFileInfo(from).fileName())),
                 qPrintable(from));
    }
    writeTextTable(m_tables);
    writeProtectedTable(m_tables, QStringLiteral("Segredo"), "segredo");
    // Proprio carries the same password string that the tool registers on its own, so it must open
    // with no --password.
    writeProtectedTable(m_tables, QStringLiteral("Proprio"), "2718203");

    QFile ini(m_dir.filePath(QStringLiteral("Vorlane.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Caminho holds the tables folder, so the --ini case reaches the same Textos table that the
    // --paradox cases read.
    ini.write("[BDados]\r\nTipo=Standard\r\nCaminho=" + QFile::encodeName(m_tables) + "\r\n");
}

void TestTarifexSql::run_data()
{
    // Only `err` is expanded before the comparison; `out` must match as written.
    QTest::addColumn<QStringList>("arguments"); // %TABLES% and %INI% stand for the paths
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString paradox = QStringLiteral("--paradox");
    QTest::newRow("dates and times") << QStringList{paradox, "%TABLES%", "SELECT * FROM date5"} << 0
                                     << "DATE\tTIME\n2018-01-01\t10:00:00\n2018-02-01\t10:30:00\n"
                                        "2018-01-02\t09:25:25\n"
                                     << "";
    QTest::newRow("timestamp, NULL empty")
        << QStringList{paradox, "%TABLES%", "SELECT * FROM timestamp"} << 0
        << "Timestamp\n\n2020-02-01T01:00:01.000\n"
        << "";
    QTest::newRow("logical") << QStringList{paradox, "%TABLES%", "SELECT * FROM LOGICAL"} << 0
                             << "BOOL\nT\nF\nT\nT\n"
                             << "";
    QTest::newRow("BCD as numbers") << QStringList{paradox, "%TABLES%", "SELECT A, B FROM bcd"} << 0
                                    << "A\tB\n1.23\t1\n-1.23\t-1\n0\t\n"
                                    << "";
    QTest::newRow("code page text")
        << QStringList{paradox, "%TABLES%", "SELECT A FROM ROMAN8"} << 0 << "A\nŠ½ƒ¶\n"
        << "";
    QTest::newRow("escapes and numbers")
        << QStringList{paradox, "%TABLES%", "SELECT Texto, Valor, Preco, Id * 2 FROM Textos"} << 0
        << "Texto\tValor\tPreco\tId * 2\n"
           "tab\\there\t0.1\t1234.5\t2\n"
           "line\\nbreak\\r\\nend\t1e+20\t-0.25\t4\n"
           "C:\\\\Fotos\\\\AÇÃO.jpg\t0.333333333333333\t\t6\n"
           "\t1.23456789012346e+17\t0\t8\n"
        << "";
    QTest::newRow("the program's own password")
        << QStringList{paradox, "%TABLES%", "SELECT * FROM Proprio"} << 0
        << "Produto\tQuantidade\n100001\t30\n100002\t-4.5\n"
        << "";
    // The wrong password comes first, so a password that fits no table must not stop the query.
    QTest::newRow("password given") << QStringList{paradox,
                                                   "%TABLES%",
                                                   "--password",
                                                   "outra",
                                                   "--password",
                                                   "segredo",
                                                   "SELECT SUM(Quantidade) Total FROM Segredo"}
                                    << 0 << "Total\n25.5\n"
                                    << "";
    // Without the right password the tool fails with status 1, prints nothing on standard output
    // and names the table file on standard error.
    QTest::newRow("password missing")
        << QStringList{paradox, "%TABLES%", "SELECT * FROM Segredo"} << 1 << ""
        << "Invalid password.\nFile: %TABLES%/Segredo.DB\n";
    QTest::newRow("profile of an ini file")
        << QStringList{"--ini", "%INI%", "SELECT COUNT(*) N FROM Textos"} << 0 << "N\n4\n"
        << "";
    QTest::newRow("missing table")
        << QStringList{paradox, "%TABLES%", "SELECT * FROM Nada"} << 1 << ""
        << "Table does not exist.\nFile: %TABLES%/Nada.DB\n";
    QTest::newRow("SQL error") << QStringList{paradox, "%TABLES%", "SELECT * FORM Textos"} << 1
                               << ""
                               << "near \"FORM\": syntax error\n";
    QTest::newRow("missing folder") << QStringList{paradox, "%TABLES%/nada", "SELECT 1"} << 1 << ""
                                    << "Directory not found.\nDirectory: %TABLES%/nada\n";
    // Status 2 and the usage text when the arguments are incomplete.
    QTest::newRow("no SQL") << QStringList{paradox, "%TABLES%"} << 2 << ""
                            << "usage: tarifex-sql --paradox DIR [--password P]... \"SQL\"\n"
                               "       tarifex-sql --ini FILE \"SQL\"\n";
}

void TestTarifexSql::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const auto expand = [&](QString s) {
        // The tables folder is put in native separators, since the tool's error messages show the
        // path in that form.
        s.replace(QStringLiteral("%TABLES%"), QDir::toNativeSeparators(m_tables));
        return s.replace(QStringLiteral("%INI%"), m_dir.filePath(QStringLiteral("Vorlane.ini")));
    };
    for (QString& a : arguments)
        a = expand(a);
    QProcess tool;
    // Numbers must not follow the locale of the user running the tool.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // pt_BR writes decimals with a comma, so an output of 0.1 or -4.5 shows that numbers ignore
    // the locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    tool.setProcessEnvironment(env);
    // Runs the program whose path TARIFEX_SQL_PROGRAM gives, as a separate process.
    tool.start(QStringLiteral(TARIFEX_SQL_PROGRAM), arguments);
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    // Standard error is compared before standard output and the exit code, so a failing run first
    // shows the tool's message.
    QCOMPARE(QString::fromUtf8(tool.readAllStandardError()), expand(err));
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), out);
    QCOMPARE(tool.exitCode(), status);
}

// Runs the test with a QCoreApplication, since the test opens no windows.
QTEST_GUILESS_MAIN(TestTarifexSql)
#include "tst_TarifexSql.moc"
