#pragma once

#include <QString>
#include <QStringList>

namespace tfx {
class Database;
}

namespace tfx::uitest {

// A private copy of the sample catalogue on one of the test servers that
// scripts/test-servers.sh starts: a Firebird database file of its own beside the server's
// database, or a PostgreSQL database of its own behind an ODBC data source of its own. It is
// loaded from the sample generator's SQL script and dropped again at the end, so that tests
// running at the same time never share its tables. Other users of the database are played by
// the servers' own tools, isql-fb and psql.
class ServerCatalogue
{
public:
    enum class Server
    {
        Firebird,
        Odbc
    };

    // Why the server cannot be used (none is running), or empty.
    static QString unavailable(Server server);
    // The generator's script dialect for the server.
    static QString dialect(Server server);

    // `name` is the database's own name, letters, digits and '_' only. The ODBC data source is
    // declared in a data source file of this process, which must happen before its first ODBC
    // connection.
    ServerCatalogue(Server server, const QString& name, const QString& script,
                    const QString& workFolder);
    ~ServerCatalogue();
    ServerCatalogue(const ServerCatalogue&) = delete;
    ServerCatalogue& operator=(const ServerCatalogue&) = delete;

    bool isReady() const { return m_ready; }

    // Points a connection at the catalogue, as a connection profile would.
    void configure(Database& database) const;

    // Runs one SQL statement (without its ';') as another user of the database and commits it;
    // false with a warning on failure.
    bool run(const QString& sql) const;
    // The rows of a query of one text column, one line each.
    QStringList lines(const QString& select) const;

private:
    bool tool(const QStringList& arguments, const QByteArray& input, QByteArray* output) const;
    bool isql(const QString& sql, QByteArray* output, bool connect = true) const;
    bool psql(const QString& database, const QString& user, const QStringList& arguments,
              QByteArray* output = nullptr) const;

    Server m_server;
    QString m_name;
    QString m_workFolder;
    QString m_connection; // Firebird: host/port:path of our database file
    bool m_ready = false;
};

} // namespace tfx::uitest
