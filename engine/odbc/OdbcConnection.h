#pragma once

#include "Connection.h"
#include "OdbcLink.h"

#include <memory>

namespace tfx::odbc {

// A connection to one ODBC data source. Queries run with each statement committed on its own;
// each update writes and commits in a transaction of its own. When the link is lost, the
// failing call reports it and the next call connects again.
class OdbcConnection : public Connection
{
public:
    OdbcConnection(const QString& dsn, const QString& user, const QString& password);

    std::unique_ptr<Cursor> query(const QString& sql) override;
    std::unique_ptr<Cursor> table(const QString& name, const QStringList& indexFields) override;
    void updateRecord(const RecordUpdate& update) override;

    // Whether the link was lost; the next call then tries to connect again.
    bool broken() const { return m_link->broken(); }

private:
    std::shared_ptr<OdbcLink> link();

    QString m_dsn;
    QString m_user;
    QString m_password;
    std::shared_ptr<OdbcLink> m_link;
};

} // namespace tfx::odbc
