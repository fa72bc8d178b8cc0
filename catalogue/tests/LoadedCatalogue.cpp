/*
 * Loads a generated sample catalogue into a fresh Paradox folder, Firebird database or PostgreSQL
 * schema, points a Database at it, and removes it again. load always drops first, so a leftover
 * from an earlier or interrupted run is cleared, and the destructor drops as well. Firebird and
 * PostgreSQL are filled by running scripts through isql and psql; the SQL export writes each
 * script into the temporary work folder. Paradox tables are written straight into a subfolder of
 * that folder. The database, role and schema names all derive from the instance name.
 */
#include "LoadedCatalogue.h"

#include "Database.h"
#include "SampleParadoxExport.h"
#include "SampleSqlExport.h"
#include "ServerLogins.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtDebug>

namespace tfx::test {

using sample::SampleCatalogueData;
using sample::SqlDialect;

namespace {

// The password of each PostgreSQL login this file creates; connect uses the same string.
const QString postgresPassword = QStringLiteral("tfx-catalogue");

// The generator's script for a dialect, as text: isql and psql are given it as UTF-8.
QString scriptText(const SampleCatalogueData& data, const QString& path, SqlDialect dialect)
{
    // If the export cannot be written, the open below fails and the script comes back empty.
    sample::SampleSqlExport::write(data, path, dialect);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (dialect == SqlDialect::Postgres)
        return QString::fromUtf8(bytes);
    // Scripts other than PostgreSQL's are read as Windows-1252, matching the WIN1252 character set
    // of the Firebird database they run in.
    QStringDecoder windows1252("windows-1252");
    return windows1252(bytes);
}

// The file part of a Firebird connection string "host/port:/path/file.fdb".
QString localPath(const QString& serverName)
{
    // Keeps everything after the first colon: "srv/3050:/db/a.fdb" gives "/db/a.fdb". With no
    // colon, indexOf returns -1 and the whole string is kept.
    return serverName.mid(serverName.indexOf(QLatin1Char(':')) + 1);
}

} // namespace

LoadedCatalogue::LoadedCatalogue(Engine engine, const QString& name)
    : m_engine(engine), m_name(name), m_work(std::make_unique<QTemporaryDir>())
{}

LoadedCatalogue::~LoadedCatalogue()
{
    drop();
}

QString LoadedCatalogue::unavailable(Engine engine)
{
    switch (engine) {
    case Firebird:
        // Only the two server engines can be missing; Paradox needs nothing beyond the work
        // folder.
        return firebirdLogin() ? QString() : QString::fromLatin1(noFirebird);
    case Odbc:
        return odbcLogin() ? QString() : QString::fromLatin1(noOdbc);
    case Paradox:
        break;
    }
    return QString();
}

QString LoadedCatalogue::engineName(Engine engine)
{
    switch (engine) {
    case Paradox:
        return QStringLiteral("paradox");
    case Firebird:
        return QStringLiteral("firebird");
    case Odbc:
        return QStringLiteral("odbc");
    }
    return QString();
}

QString LoadedCatalogue::folder() const
{
    // The folder sits inside the temporary work folder, so it goes away with m_work even when drop
    // is not reached.
    return m_work->filePath(QStringLiteral("paradox"));
}

bool LoadedCatalogue::load(const SampleCatalogueData& data)
{
    drop();
    switch (m_engine) {
    case Paradox:
        QDir().mkpath(folder());
        // The export's result counts as success when it is not empty.
        return !sample::SampleParadoxExport::write(data, folder(), QByteArray()).isEmpty();
    case Firebird:
        return loadFirebird(data);
    case Odbc:
        return loadPostgres(data);
    }
    return false;
}

void LoadedCatalogue::connect(Database& database) const
{
    switch (m_engine) {
    case Paradox:
        useParadox(database, folder());
        break;
    case Firebird: {
        // Assumes the engine is available: firebirdLogin() must hold a value here, which callers
        // ensure by checking unavailable() first.
        ServerLogin login = *firebirdLogin();
        login.name = firebirdDatabase();
        useFirebird(database, login);
        break;
    }
    case Odbc: {
        ServerLogin login = *odbcLogin();
        login.user = postgresLogin();
        login.password = postgresPassword;
        useOdbc(database, login);
        break;
    }
    }
}

QString LoadedCatalogue::firebirdDatabase() const
{
    const QString server = firebirdLogin()->name;
    // Keeps the server path up to and including its last '/' and swaps in a new file name: a
    // server name ending ".../main.fdb" with name catalogue gives ".../tfx-catalogue.fdb".
    return server.left(server.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("tfx-") + m_name +
           QStringLiteral(".fdb");
}

QString LoadedCatalogue::postgresLogin() const
{
    // Lower-cased because PostgreSQL folds unquoted identifiers, so the role and schema created
    // from it by unquoted SQL carry exactly this name.
    return QStringLiteral("tfx_") + m_name.toLower();
}

bool LoadedCatalogue::loadFirebird(const SampleCatalogueData& data)
{
    const ServerLogin login = *firebirdLogin();
    // isql goes on with the script on the database it has just created.
    const QString create = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' "
                                          "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252 "
                                          "COLLATION WIN_PTBR;\n")
                               .arg(firebirdDatabase(), login.user, login.password);
    // The CREATE DATABASE statement is prepended to the script, so a single isql run both creates
    // and fills the database.
    return isqlFor(login).run(create + scriptText(data,
                                                  m_work->filePath(QStringLiteral("firebird.sql")),
                                                  SqlDialect::Firebird));
}

bool LoadedCatalogue::loadPostgres(const SampleCatalogueData& data)
{
    // Tables named without a schema go to the login's own schema, first on its search path.
    const QString login = postgresLogin();
    // Runs as postgres to create the role and its same-named schema; if this fails, no table is
    // loaded.
    if (!psqlAs(QStringLiteral("postgres"))
             .run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2';\n"
                                 "CREATE SCHEMA %1 AUTHORIZATION %1;")
                      .arg(login, postgresPassword)))
        return false;
    // The script runs as the new login, so its unqualified tables land in the schema named after
    // it.
    return psqlAs(login).run(
        scriptText(data, m_work->filePath(QStringLiteral("postgres.sql")), SqlDialect::Postgres));
}

void LoadedCatalogue::drop()
{
    switch (m_engine) {
    case Paradox:
        QDir(folder()).removeRecursively();
        break;
    case Firebird:
        // Also what an interrupted run left behind.
        if (firebirdLogin() && QFile::exists(localPath(firebirdDatabase()))) {
            ServerLogin login = *firebirdLogin();
            login.name = firebirdDatabase();
            isqlFor(login).run(QStringLiteral("DROP DATABASE;"));
        }
        break;
    case Odbc:
        // IF EXISTS makes the drop harmless when nothing was loaded; the schema is dropped before
        // the role that owns it.
        if (odbcLogin())
            psqlAs(QStringLiteral("postgres"))
                .run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;\nDROP ROLE IF EXISTS %1;")
                         .arg(postgresLogin()));
        break;
    }
}

} // namespace tfx::test
