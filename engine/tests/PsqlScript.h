#pragma once

#include <QString>

namespace tfx {

// Runs SQL through PostgreSQL's psql over the server's local socket, as another user of the
// database would: test data goes in, and what our driver wrote is read back, without ODBC.
class PsqlScript
{
public:
    PsqlScript(QString host, QString port, QString user, QString database);

    // Runs `sql`, sent as UTF-8; false with a warning on failure.
    bool run(const QString& sql) const;

    // The one value a single-row, single-column query returns.
    QString value(const QString& select) const;

private:
    bool psql(const QStringList& arguments, const QString& sql, QString* output) const;

    QString m_host;
    QString m_port;
    QString m_user;
    QString m_database;
};

} // namespace tfx
