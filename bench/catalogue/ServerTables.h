#pragma once

#include "SampleCatalogueData.h"

#include <QString>

namespace tfx {
class Database;
}

namespace tfx::bench {

// The benchmark's catalogue on one of the servers scripts/test-servers.sh starts (their env.sh
// values in this process's environment): a Firebird database file of its own beside the
// server's database, or a PostgreSQL schema owned by a login of its own behind the ODBC data
// source. Loaded with the sample generator's script through the servers' own tools (COPY for
// PostgreSQL; inserts grouped in EXECUTE BLOCKs and committed in batches for Firebird) and kept
// between runs, as the servers keep their folder.
class ServerTables
{
public:
    enum class Server
    {
        Firebird,
        Odbc
    };

    ServerTables(Server server, QString workFolder);

    // The timed runs of a query, after a first one.
    static constexpr int TimedRuns = 5;

    // The server as the tables name it.
    const char* serverName() const;

    // Whether the tables of these sizes are loaded already (by an earlier run).
    bool holds(const QByteArray& sizes) const;
    // Replaces whatever was loaded with `data`.
    void load(const sample::SampleCatalogueData& data, const QByteArray& sizes);

    // Points a connection at the tables, as the Interbase or MSSQL profile does.
    void connect(Database& database) const;

    // The server's own time for `sql` (milliseconds, median of a few runs after a first one)
    // without our drivers, the rows fetched as our driver fetches them: from Firebird through
    // the client library, every row or the first `rows`; from PostgreSQL through psql's
    // \timing, every row (psqlODBC, too, takes them all when the query runs).
    double serverMs(const QString& sql, int rows = -1) const;

private:
    QString firebirdDatabase() const;
    QString stampPath() const;
    QString psql(const QString& user, const QStringList& arguments, const QString& input) const;
    QString isql(const QStringList& arguments) const;

    Server m_server;
    QString m_workFolder;
};

} // namespace tfx::bench
