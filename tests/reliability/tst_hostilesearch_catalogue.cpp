/*
 * Builds the same twelve-product catalogue in each engine the hostile-search test uses. Paradox
 * tables are written straight to disk through ParadoxTableWriter. Firebird and PostgreSQL both get
 * one SQL script from tablesSql, fed to isql-fb or psql in a child process. Database names carry
 * the process id, and the drop functions rebuild that name, so they must run in the process that
 * created the database. createPostgres also writes an odbc.ini and repoints ODBCINI at it, so it
 * has to run before any catalogue opens its data source. Failures show as an empty return, with
 * the tool's merged output logged as a warning.
 */
#include "tst_hostilesearch_catalogue.h"

#include "ParadoxTableWriter.h"
#include "SampleParadoxExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QtDebug>

#include <algorithm>

namespace tfx::reliability {

using paradox::ParadoxTableWriter;
using sample::SampleParadoxExport;

namespace {

// The section name appended to the odbc.ini. It is the same in every run, unlike the database it
// points to.
const QString kDataSource = QStringLiteral("tfx_hostile");

// The process id keeps concurrent runs on one server apart: pid 4321 gives tfx_hostile_4321, used
// both as the Firebird file name and as the PostgreSQL database name.
QString uniqueName()
{
    return QStringLiteral("tfx_hostile_%1").arg(QCoreApplication::applicationPid());
}

// Wraps text in single quotes and doubles each quote inside, so D'ALVA becomes 'D''ALVA'. The copy
// is needed because replace works in place and text is const.
QString literal(const QString& text)
{
    QString quoted = text;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The same tables and rows in the SQL both servers read.
QString tablesSql()
{
    // Column names and widths of the three tables the catalogue opens; only Cad_Produtos gets
    // product rows.
    QString sql = QStringLiteral(
        "CREATE TABLE Cad_Produtos (Produto VARCHAR(15) NOT NULL PRIMARY KEY,\n"
        "  Descricao VARCHAR(80), Aplicacao VARCHAR(255), Preco_Tabela DOUBLE PRECISION,\n"
        "  Grosso DOUBLE PRECISION, Referencia VARCHAR(50), Unidade VARCHAR(10),\n"
        "  Foto VARCHAR(255), Inativo VARCHAR(1));\n"
        "CREATE TABLE Estoque (Lancamento INTEGER NOT NULL PRIMARY KEY, Produto VARCHAR(15),\n"
        "  Data TIMESTAMP, Quantidade DOUBLE PRECISION, Cancelado VARCHAR(1));\n"
        "CREATE TABLE TabelaPrecos (Codigo INTEGER NOT NULL PRIMARY KEY, Inicio TIMESTAMP,\n"
        "  Final TIMESTAMP");
    // Adds six Titulo/Percentual pairs, Titulo1 through Percentual6, so TabelaPrecos ends with
    // fifteen columns.
    for (int n = 1; n <= 6; ++n)
        sql += QStringLiteral(", Titulo%1 VARCHAR(30), Percentual%1 DOUBLE PRECISION").arg(n);
    // Closes the TabelaPrecos column list and commits the tables before any row goes in.
    sql += QStringLiteral(");\nCOMMIT;\n");
    // One INSERT per product, every text passed through literal. Price 10 and unit 'UN' are the
    // same for all, and Inativo becomes 'T' or 'F'.
    for (const auto& p : HostileSearchCatalogue::products()) {
        sql += QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, "
                              "Referencia, Unidade, Inativo) VALUES (%1, %2, 10, %3, 'UN', %4);\n")
                   .arg(literal(p.produto), literal(p.descricao), literal(p.referencia),
                        p.inativo ? QStringLiteral("'T'") : QStringLiteral("'F'"));
    }
    // The single price-table row, code 1 from 2019 to 2030, matching the row writeParadox appends.
    sql += QStringLiteral("INSERT INTO TabelaPrecos (Codigo, Inicio, Final) VALUES "
                          "(1, TIMESTAMP '2019-01-01 00:00:00', TIMESTAMP '2030-12-31 00:00:00');\n"
                          "COMMIT;\n");
    return sql;
}

// Runs a tool with stdout and stderr merged, so a failure's warning shows everything it printed.
// PGCLIENTENCODING is set to UTF8 to match the UTF-8 bytes psql is given. Closing the write
// channel gives the tool end of input so it can exit. A timeout after 60 seconds, a crash or a
// nonzero exit code all return false.
bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << process.readAll();
        return false;
    }
    return true;
}

// isql reads the script from a file: from its standard input it drops bytes it cannot show.
bool isql(const QString& script)
{
    // The temporary file is removed when it goes out of scope, which is only after isql-fb has
    // finished. The flush makes every byte visible to isql-fb before it opens the file. -bail
    // stops at the first error and exits nonzero, and -ch UTF8 matches the encoding of the written
    // script.
    QTemporaryFile file;
    if (!file.open())
        return false;
    file.write(script.toUtf8());
    file.flush();
    return run(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-i"), file.fileName()});
}

// Over the server's local socket, where any login is trusted.
bool psql(const QString& user, const QString& database, const QString& script)
{
    // ON_ERROR_STOP=1 makes psql stop at the first failing statement and exit nonzero, which run
    // reports. -X keeps a user's psqlrc out of the session.
    return run(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                qEnvironmentVariable("TARIFEX_PG_HOST"), QStringLiteral("-p"),
                qEnvironmentVariable("TARIFEX_PG_PORT"), QStringLiteral("-U"), user,
                QStringLiteral("-d"), database},
               script.toUtf8());
}

// Appended after the connection string in both CREATE DATABASE and CONNECT. The user and password
// come from the environment and are quoted through literal.
QString firebirdLogin()
{
    return QStringLiteral(" USER %1 PASSWORD %2")
        .arg(literal(qEnvironmentVariable("TARIFEX_FB_USER")),
             literal(qEnvironmentVariable("TARIFEX_FB_PASSWORD")));
}

} // namespace

// Built once, on the first call, and shared by every engine's writer and by the test's
// expectations. Only H99 is inactive.
const QList<HostileSearchCatalogue::Product>& HostileSearchCatalogue::products()
{
    static const QList<Product> products = {
        {QStringLiteral("H01"), QStringLiteral("CAMISA D'ALVA"), QStringLiteral("REF'01")},
        {QStringLiteral("H02"), QStringLiteral("CALCA 50% ALGODAO"), QStringLiteral("REF%02")},
        {QStringLiteral("H03"), QStringLiteral("BOLSA C:\\LOJA\\"), QStringLiteral("REF\\03")},
        {QStringLiteral("H04"), QStringLiteral("SAIA ROSA_CLARO"), QStringLiteral("REF_04")},
        {QStringLiteral("H05"), QStringLiteral("MEIA\tSOQUETE"), QStringLiteral("REF 05")},
        {QStringLiteral("H06"), QStringLiteral("BONE ? AZUL"), QStringLiteral("REF?06")},
        {QStringLiteral("H07"), QStringLiteral("CINTO 10\u20ac"), QStringLiteral("REF\u20ac07")},
        {QStringLiteral("H08"), QStringLiteral("CAMISETA UNION JACK"), QStringLiteral("REF08")},
        {QStringLiteral("H09"), QStringLiteral("JAQUETA \"COURO\""), QStringLiteral("REF\"09")},
        {QStringLiteral("X'1"), QStringLiteral("CODIGO COM ASPA"), QStringLiteral("REF10")},
        {QStringLiteral("X\\1"), QStringLiteral("CODIGO COM BARRA"), QStringLiteral("REF11")},
        // Inactive: a text that broke out of its literal would bring it into the list.
        {QStringLiteral("H99"), QStringLiteral("SEGREDO D'ALVA"), QStringLiteral("REF'99"), true},
    };
    return products;
}

// Counts the products not marked inativo: eleven with the list above.
int HostileSearchCatalogue::activeCount()
{
    return int(std::count_if(products().begin(), products().end(),
                             [](const Product& p) { return !p.inativo; }));
}

// Each row follows the column order of productFields. Aplicacao, Grosso and Foto are left null,
// the price is 10.0 and Inativo is "T" or "F". The Estoque table is written with no rows.
QString HostileSearchCatalogue::writeParadox(const QString& folder)
{
    ParadoxTableWriter cadProdutos(SampleParadoxExport::productFields(), 1);
    for (const Product& p : products())
        cadProdutos.appendRow({p.produto, p.descricao, QVariant(), 10.0, QVariant(), p.referencia,
                               QStringLiteral("UN"), QVariant(),
                               p.inativo ? QStringLiteral("T") : QStringLiteral("F")});
    cadProdutos.write(folder, QStringLiteral("Cad_Produtos"));

    ParadoxTableWriter estoque(SampleParadoxExport::movementFields(), 1);
    estoque.write(folder, QStringLiteral("Estoque"));

    ParadoxTableWriter tabelaPrecos(SampleParadoxExport::priceFields(), 1);
    tabelaPrecos.addSecondaryIndex(SampleParadoxExport::priceIndex());
    // Code, start and end, then twelve nulls for the six Titulo/Percentual pairs, fifteen values
    // in all as in tablesSql.
    QVariantList priceRow{1, QDateTime(QDate(2019, 1, 1), QTime(0, 0)),
                          QDateTime(QDate(2030, 12, 31), QTime(0, 0))};
    for (int n = 0; n < 12; ++n)
        priceRow << QVariant();
    tabelaPrecos.appendRow(priceRow);
    tabelaPrecos.write(folder, QStringLiteral("TabelaPrecos"));
    return folder;
}

QString HostileSearchCatalogue::createFirebird()
{
    // TARIFEX_FB_SERVER is host/port:path; ours goes beside that database.
    const QString server = qEnvironmentVariable("TARIFEX_FB_SERVER");
    // The first colon separates the host part from the path. With localhost/3050:/data/main.fdb
    // and pid 4321, the result is localhost/3050:/data/tfx_hostile_4321.fdb. A value without a
    // colon returns empty.
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    const QString path = QFileInfo(server.mid(colon + 1)).dir().filePath(uniqueName() + ".fdb");
    const QString connection = server.left(colon + 1) + path;
    // WIN1252 as the default character set is what makes Firebird refuse search texts outside that
    // code page.
    const QString script = QStringLiteral("CREATE DATABASE %1%2 PAGE_SIZE 8192 DEFAULT CHARACTER "
                                          "SET WIN1252;\n")
                               .arg(literal(connection), firebirdLogin()) +
                           tablesSql();
    return isql(script) ? connection : QString();
}

// An empty string means no Firebird database was created, so there is nothing to drop and isql-fb
// is not run.
void HostileSearchCatalogue::dropFirebird(const QString& connectionString)
{
    if (!connectionString.isEmpty())
        isql(QStringLiteral("CONNECT %1%2;\nDROP DATABASE;\n")
                 .arg(literal(connectionString), firebirdLogin()));
}

// Dropping the database first clears one left by an earlier run with the same pid. template0 is
// required to create with an encoding other than the template's. The tables are created as sa, so
// they belong to the database's owner.
QString HostileSearchCatalogue::createPostgres(const QString& iniFolder)
{
    const QString database = uniqueName();
    if (!psql(QStringLiteral("postgres"), QStringLiteral("postgres"),
              QStringLiteral("DROP DATABASE IF EXISTS %1;\n"
                             "CREATE DATABASE %1 OWNER sa ENCODING 'UTF8' TEMPLATE template0;\n")
                  .arg(database)) ||
        !psql(QStringLiteral("sa"), database, tablesSql()))
        return QString();

    // The test servers' data sources, and ours beside them.
    QFile shared(qEnvironmentVariable("ODBCINI"));
    QFile own(QDir(iniFolder).filePath(QStringLiteral("odbc.ini")));
    // If ODBCINI is unset or unreadable, the data source cannot be added and the function returns
    // empty.
    if (!shared.open(QIODevice::ReadOnly) || !own.open(QIODevice::WriteOnly))
        return QString();
    // The shared entries are copied first, so the data sources already defined stay available
    // beside the new one.
    own.write(shared.readAll());
    own.write(QStringLiteral("\n[%1]\nDriver = PostgreSQL Unicode\nServername = 127.0.0.1\n"
                             "Port = %2\nDatabase = %3\nReadOnly = No\nBoolsAsChar = 0\n")
                  .arg(kDataSource, qEnvironmentVariable("TARIFEX_PG_PORT"), database)
                  .toUtf8());
    own.close();
    // Only this process and its children see the new ODBCINI, which names the file just written.
    qputenv("ODBCINI", own.fileName().toLocal8Bit());
    return kDataSource;
}

// WITH (FORCE) ends any connection still open on the database so the drop can proceed. The result
// is not checked.
void HostileSearchCatalogue::dropPostgres()
{
    psql(QStringLiteral("postgres"), QStringLiteral("postgres"),
         QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE);\n").arg(uniqueName()));
}

} // namespace tfx::reliability
