/*
 * Keeps the benchmark catalogue on one server and times queries there, using the server's own
 * tools and client rather than the program's drivers. load drops whatever the server held, writes
 * the sample data as an SQL script in the server's dialect, and runs it through isql-fb or psql.
 * It then writes a stamp of the sizes, which holds compares on a later run to decide whether
 * loading can be skipped. connect points a Database at the loaded tables. serverMs repeats one
 * query and returns a median. Logins are read again on each call, and the only state kept is the
 * server kind and the work folder.
 */
#include "ServerTables.h"

#include "Database.h"
#include "DirectFirebird.h"
#include "Exception.h"
#include "SampleSqlExport.h"
#include "ServerLogins.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace tfx::bench {

using test::ServerLogin;

namespace {

// Used both as the PostgreSQL role and as the name of the schema it owns, so that the script's
// unqualified table names land in that schema.
const QString postgresLogin = QStringLiteral("tfx_bench");
const QString postgresPassword = QStringLiteral("tfx-bench");

// Runs one of the servers' tools to its end, however long a load takes; its output.
QString runTool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    // The input is written in full and the write channel is closed before waiting, so the tool
    // sees the end of its input. There is no timeout. A crash or any non-zero exit throws with the
    // tool's stderr. Otherwise stdout is decoded as UTF-8, matching the client encoding set here.
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        throw Exception(QStringLiteral("%1 failed: %2")
                            .arg(program, QString::fromLocal8Bit(tool.readAllStandardError())));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Throws the test::noFirebird message when no Firebird login is configured, so every Firebird path
// fails the same way.
ServerLogin firebird()
{
    const auto login = test::firebirdLogin();
    if (!login)
        throw Exception(QString::fromLatin1(test::noFirebird));
    return *login;
}

// Takes the list by value so that sorting leaves the caller's list alone. For an odd count it is
// the middle value: five values give index 2. For an even count it is the upper middle value. An
// empty list gives -1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

ServerTables::ServerTables(Server server, QString workFolder)
    : m_server(server), m_workFolder(std::move(workFolder))
{}

const char* ServerTables::serverName() const
{
    return m_server == Server::Firebird ? "Firebird" : "ODBC (PostgreSQL)";
}

// Keeps the server database name up to and including its last '/' and replaces the file name. For
// example, "host:/data/main.fdb" becomes "host:/data/tfx-bench-catalogue.fdb". With no '/',
// lastIndexOf gives -1 and left(0) leaves only the new file name.
QString ServerTables::firebirdDatabase() const
{
    const QString server = firebird().name;
    return server.left(server.lastIndexOf(QLatin1Char('/')) + 1) +
           QStringLiteral("tfx-bench-catalogue.fdb");
}

// One stamp per server in the work folder, so the Firebird and PostgreSQL loads are tracked
// separately.
QString ServerTables::stampPath() const
{
    return QDir(m_workFolder)
        .filePath(m_server == Server::Firebird ? QStringLiteral("bench-firebird-sizes.txt")
                                               : QStringLiteral("bench-postgres-sizes.txt"));
}

// A missing or unreadable stamp counts as not loaded, and the bytes must match exactly.
bool ServerTables::holds(const QByteArray& sizes) const
{
    QFile stamp(stampPath());
    return stamp.open(QIODevice::ReadOnly) && stamp.readAll() == sizes;
}

// Host, port and database come from the TARIFEX_PG_* environment variables. -X skips the user's
// psqlrc. ON_ERROR_STOP turns the first failing statement into a non-zero exit, which runTool
// throws on.
QString ServerTables::psql(const QString& user, const QStringList& arguments,
                           const QString& input) const
{
    return runTool(QStringLiteral("psql"),
                   QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                               qEnvironmentVariable("TARIFEX_PG_HOST"), QStringLiteral("-p"),
                               qEnvironmentVariable("TARIFEX_PG_PORT"), QStringLiteral("-U"), user,
                               QStringLiteral("-d"), qEnvironmentVariable("TARIFEX_PG_DATABASE")} +
                       arguments,
                   input.toUtf8());
}

// -bail stops at the first failing statement. Nothing is sent on stdin, so scripts must be passed
// with -i.
QString ServerTables::isql(const QStringList& arguments) const
{
    const ServerLogin login = firebird();
    return runTool(QStringLiteral("isql-fb"),
                   QStringList{QStringLiteral("-q"), QStringLiteral("-bail"),
                               QStringLiteral("-user"), login.user, QStringLiteral("-password"),
                               login.password} +
                       arguments,
                   QByteArray());
}

void ServerTables::load(const sample::SampleCatalogueData& data, const QByteArray& sizes)
{
    // The stamp is removed first, so a load that throws partway leaves holds() false and the next
    // run loads again.
    QFile::remove(stampPath());
    QDir().mkpath(m_workFolder);
    const QString script = QDir(m_workFolder).filePath(QStringLiteral("bench-catalogue.sql"));
    if (m_server == Server::Firebird) {
        const ServerLogin login = firebird();
        const QString database = firebirdDatabase();
        // The part after the first ':' (the whole name when there is none) is checked as a local
        // path. The old database is dropped only if that file exists.
        if (QFile::exists(database.mid(database.indexOf(QLatin1Char(':')) + 1)))
            test::isqlFor({database, login.user, login.password})
                .run(QStringLiteral("DROP DATABASE;"));
        if (!test::isqlFor(login).run(
                QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 8192 "
                               "DEFAULT CHARACTER SET WIN1252 COLLATION WIN_PTBR;")
                    .arg(database, login.user, login.password)))
            throw Exception(QStringLiteral("Cannot create %1").arg(database));
        sample::SampleSqlExport::write(data, script, sample::SqlDialect::Firebird);
        // -ch sets the connection character set to WIN1252, matching the database created above,
        // for the script's text.
        isql({QStringLiteral("-ch"), QStringLiteral("WIN1252"), QStringLiteral("-i"), script,
              database});
    } else {
        // Tables named without a schema go to the login's own schema, first on its search path.
        psql(QStringLiteral("postgres"), {},
             QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;\nDROP ROLE IF EXISTS %1;\n"
                            "CREATE ROLE %1 LOGIN PASSWORD '%2';\n"
                            "CREATE SCHEMA %1 AUTHORIZATION %1;\n")
                 .arg(postgresLogin, postgresPassword));
        // The script runs as the benchmark login, so its tables are created in that login's
        // schema.
        sample::SampleSqlExport::write(data, script, sample::SqlDialect::Postgres);
        psql(postgresLogin, {QStringLiteral("-f"), script}, QString());
        // Gathers planner statistics over the freshly loaded rows before any query is timed.
        psql(postgresLogin, {}, QStringLiteral("ANALYZE;"));
    }
    QFile::remove(script);
    // The stamp is written only after a full load. A short write throws, so holds() cannot match a
    // truncated stamp.
    QFile stamp(stampPath());
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(sizes) != sizes.size())
        throw Exception(QStringLiteral("Cannot write %1").arg(stampPath()));
}

// Firebird reuses the server login with the benchmark database file in place of the server's. ODBC
// keeps the configured data source but logs in as the benchmark role, so queries resolve to its
// schema.
void ServerTables::connect(Database& database) const
{
    if (m_server == Server::Firebird) {
        ServerLogin login = firebird();
        login.name = firebirdDatabase();
        test::useFirebird(database, login);
        return;
    }
    const auto login = test::odbcLogin();
    if (!login)
        throw Exception(QString::fromLatin1(test::noOdbc));
    test::useOdbc(database, {login->name, postgresLogin, postgresPassword});
}

// Runs the query TimedRuns+1 times and discards the first run with mid(1), so the median is taken
// over TimedRuns values. With TimedRuns = 5 that is the third smallest.
double ServerTables::serverMs(const QString& sql, int rows) const
{
    QList<double> times;
    if (m_server == Server::Firebird) {
        const ServerLogin login = firebird();
        DirectFirebird direct(firebirdDatabase(), login.user, login.password);
        for (int i = 0; i <= TimedRuns; ++i)
            times << direct.runMs(sql, rows);
    } else {
        // The rows go nowhere; \timing still prints each query's time.
        QString runs;
        // All runs go into one psql session, and each statement is followed by its own "Time:"
        // line.
        for (int i = 0; i <= TimedRuns; ++i)
            runs += sql + QStringLiteral(";\n");
        const QString output =
            psql(postgresLogin, {}, QStringLiteral("\\timing on\n\\o /dev/null\n") + runs);
        static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
        for (auto it = time.globalMatch(output); it.hasNext();)
            times << it.next().captured(1).toDouble();
    }
    // A count other than TimedRuns+1 throws, because the median would otherwise mix in missing or
    // extra timings.
    if (times.size() != TimedRuns + 1)
        throw Exception(QStringLiteral("No timing from the server's client for: %1").arg(sql));
    return median(times.mid(1));
}

} // namespace tfx::bench
