/*
 * Builds a throw-away copy of the sample catalogue on a Firebird or PostgreSQL test server found
 * through environment variables. The constructor creates the database and loads the script, and
 * sets the ready flag only when both steps succeed; the destructor drops the database again. Every
 * server action goes through tool, which runs isql-fb or psql as a child process. isql first
 * writes its SQL to a script file in the work folder; psql puts host, port, user and database
 * ahead of the caller's arguments. configure points a connection at the copy, and run and lines
 * act on it as another user.
 */
#include "ServerCatalogue.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtDebug>

namespace tfx::uitest {

namespace {
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// The default applies only when the variable is unset.
QString fbUser()
{
    return qEnvironmentVariable("TARIFEX_FB_USER", QStringLiteral("SYSDBA"));
}

QString fbPassword()
{
    return qEnvironmentVariable("TARIFEX_FB_PASSWORD", QStringLiteral("plumbvise"));
}

// The data source section named `dsn` of a data source file.
QString sectionOf(const QString& text, const QString& dsn)
{
    // Captures everything after the '[dsn]' header line up to the next line that starts with '['
    // or the end of the text; with no such section, captured gives an empty string.
    const QRegularExpression section(
        QStringLiteral("^\\[%1\\]\\n(.*?)(?=^\\[|\\z)").arg(QRegularExpression::escape(dsn)),
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    return section.match(text).captured(1);
}
} // namespace

QString ServerCatalogue::unavailable(Server server)
{
    // An empty result means the needed variables are set: Firebird needs the server name, ODBC
    // needs the data source name, the PostgreSQL host and the data source file.
    if (server == Server::Firebird && env("TARIFEX_FB_SERVER").isEmpty())
        return QStringLiteral("No Firebird server: run scripts/test-servers.sh start DIR and "
                              "source DIR/env.sh");
    if (server == Server::Odbc && (env("TARIFEX_ODBC_DSN").isEmpty() ||
                                   env("TARIFEX_PG_HOST").isEmpty() || env("ODBCINI").isEmpty()))
        return QStringLiteral("No ODBC data source: run scripts/test-servers.sh start DIR and "
                              "source DIR/env.sh");
    return QString();
}

QString ServerCatalogue::dialect(Server server)
{
    return server == Server::Firebird ? QStringLiteral("firebird") : QStringLiteral("postgres");
}

ServerCatalogue::ServerCatalogue(Server server, const QString& name, const QString& script,
                                 const QString& workFolder)
    : m_server(server), m_name(name), m_workFolder(workFolder)
{
    if (server == Server::Firebird) {
        // Beside the server's own database, where the server may create files.
        const QString serverName = env("TARIFEX_FB_SERVER");
        // With no colon, indexOf gives -1, so mid(0) keeps the whole name and left(0) adds no
        // prefix. With 'host:/data/x.fdb' the file goes into /data and the prefix 'host:' is kept.
        const qsizetype colon = serverName.indexOf(QLatin1Char(':'));
        const QString file = QFileInfo(serverName.mid(colon + 1)).absolutePath() +
                             QStringLiteral("/%1.fdb").arg(name);
        QFile::remove(file); // left by an interrupted run
        m_connection = serverName.left(colon + 1) + file;
        // The database is created without connecting, since it does not exist yet, and the script
        // is then loaded by isql-fb directly; a failure in either step leaves m_ready false.
        m_ready = isql(QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
                                      "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\nCOMMIT;")
                           .arg(m_connection, fbUser(), fbPassword()),
                       nullptr, false) &&
                  tool({QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                        QStringLiteral("WIN1252"), QStringLiteral("-user"), fbUser(),
                        QStringLiteral("-password"), fbPassword(), QStringLiteral("-i"), script,
                        m_connection},
                       {}, nullptr);
        return;
    }
    // A data source of our own: the test one, on our database.
    QFile sources(env("ODBCINI"));
    if (!sources.open(QIODevice::ReadOnly))
        return;
    QString section = sectionOf(QString::fromUtf8(sources.readAll()), env("TARIFEX_ODBC_DSN"));
    section.replace(QRegularExpression(QStringLiteral("^Database\\s*=.*$"),
                                       QRegularExpression::MultilineOption),
                    QStringLiteral("Database = ") + name);
    const QString ownSources = QDir(workFolder).filePath(QStringLiteral("odbc.ini"));
    QFile own(ownSources);
    if (!own.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    own.write(QStringLiteral("[%1]\n%2").arg(name, section).toUtf8());
    own.close();
    // Later ODBC connections of this process read this file, so this must happen before the first
    // one.
    qputenv("ODBCINI", QFile::encodeName(ownSources));

    // Any old database is dropped with FORCE, which ends its sessions, and then recreated from
    // template0 and owned by the test user. The script then runs as that user in the new database.
    m_ready = psql(QStringLiteral("postgres"), QStringLiteral("postgres"),
                   {QStringLiteral("-c"),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                    QStringLiteral("-c"),
                    QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' "
                                   "TEMPLATE template0")
                        .arg(name, env("TARIFEX_ODBC_USER"))}) &&
              psql(name, env("TARIFEX_ODBC_USER"), {QStringLiteral("-f"), script});
}

ServerCatalogue::~ServerCatalogue()
{
    // Firebird's DROP DATABASE runs connected to m_connection; a failure in either branch only
    // produces tool's warning.
    if (m_server == Server::Firebird)
        isql(QStringLiteral("DROP DATABASE;"), nullptr);
    else
        psql(QStringLiteral("postgres"), QStringLiteral("postgres"),
             {QStringLiteral("-c"),
              QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name)});
}

void ServerCatalogue::configure(Database& database) const
{
    // Closed before its parameters change; clearing the list leaves no parameter of an earlier
    // profile behind.
    database.close();
    database.params().clear();
    if (m_server == Server::Firebird) {
        database.setAliasName(QStringLiteral("Orquel"));
        database.params() << QStringLiteral("SERVER NAME=") + m_connection
                          << QStringLiteral("USER NAME=") + fbUser()
                          << QStringLiteral("password=") + fbPassword();
    } else {
        // The alias is the data source section name the constructor wrote, which is m_name.
        database.setAliasName(m_name);
        database.params() << QStringLiteral("USER NAME=") + env("TARIFEX_ODBC_USER")
                          << QStringLiteral("password=") + env("TARIFEX_ODBC_PASSWORD");
    }
}

bool ServerCatalogue::run(const QString& sql) const
{
    // isql needs the terminating ';' and an explicit COMMIT; psql commits each -c statement by
    // itself.
    if (m_server == Server::Firebird)
        return isql(sql + QStringLiteral(";\nCOMMIT;"), nullptr);
    return psql(m_name, env("TARIFEX_ODBC_USER"), {QStringLiteral("-c"), sql});
}

QStringList ServerCatalogue::lines(const QString& select) const
{
    QByteArray output;
    // SET HEADING OFF drops isql's column headings; psql's -tA prints rows only, unaligned, one
    // per line.
    const bool done =
        m_server == Server::Firebird
            ? isql(QStringLiteral("SET HEADING OFF;\n") + select + QLatin1Char(';'), &output)
            : psql(m_name, env("TARIFEX_ODBC_USER"),
                   {QStringLiteral("-tA"), QStringLiteral("-c"), select}, &output);
    if (!done)
        return {QStringLiteral("<query failed>")};
    QStringList rows;
    // isql pads each value to its column's width; the connection's text is Windows-1252.
    for (const QString& line : QString::fromLatin1(output).split(QLatin1Char('\n'))) {
        // Trimming removes isql's padding, and blank lines from either tool are dropped.
        if (!line.trimmed().isEmpty())
            rows << line.trimmed();
    }
    return rows;
}

bool ServerCatalogue::tool(const QStringList& arguments, const QByteArray& input,
                           QByteArray* output) const
{
    const bool firebird = m_server == Server::Firebird;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for both tools; psql takes it as its client encoding, matching the WIN1252 that the
    // Firebird side asks for with -ch.
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("WIN1252"));
    process.setProcessEnvironment(environment);
    process.start(firebird ? QStringLiteral("isql-fb") : QStringLiteral("psql"), arguments);
    // Closing the write channel after the input lets a tool that reads standard input see end of
    // file instead of waiting.
    process.write(input);
    process.closeWriteChannel();
    // Waits up to 120000 ms, that is two minutes. A timeout, a crash or a nonzero exit code logs
    // the tool's error and output streams and returns false without filling output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << (firebird ? "isql-fb" : "psql")
                             << "failed:" << process.readAllStandardError()
                             << process.readAllStandardOutput();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

bool ServerCatalogue::isql(const QString& sql, QByteArray* output, bool connect) const
{
    // Through a file: isql reading its standard input drops bytes it cannot show.
    QFile script(QDir(m_workFolder).filePath(QStringLiteral("isql-input.sql")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // toLatin1 gives one byte per character; a character outside Latin-1 becomes '?'.
    script.write(sql.toLatin1() + '\n');
    script.close();
    QStringList arguments = {QStringLiteral("-q"),        QStringLiteral("-bail"),
                             QStringLiteral("-ch"),       QStringLiteral("WIN1252"),
                             QStringLiteral("-user"),     fbUser(),
                             QStringLiteral("-password"), fbPassword(),
                             QStringLiteral("-i"),        script.fileName()};
    // Without connect the command line names no database, so the script can name one itself, as
    // CREATE DATABASE does.
    if (connect)
        arguments << m_connection;
    return tool(arguments, {}, output);
}

bool ServerCatalogue::psql(const QString& database, const QString& user,
                           const QStringList& arguments, QByteArray* output) const
{
    // -X skips the user's startup file and -q quiets messages. ON_ERROR_STOP makes the first
    // failing statement end psql with a nonzero code, which tool reports as failure.
    return tool(QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                            env("TARIFEX_PG_HOST"), QStringLiteral("-p"), env("TARIFEX_PG_PORT"),
                            QStringLiteral("-U"), user, QStringLiteral("-d"), database} +
                    arguments,
                {}, output);
}

} // namespace tfx::uitest
