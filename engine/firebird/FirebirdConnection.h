#pragma once

#include "Connection.h"
#include "FirebirdAttachment.h"

#include <memory>

namespace tfx::firebird {

// A connection to one Firebird/InterBase database. Each query reads in a read-only
// read-committed transaction of its own; each update writes and commits in another.
// When the server is lost, the failing call reports it and the next call attaches again.
class FirebirdConnection : public Connection
{
public:
    FirebirdConnection(const QString& serverName, const QString& user, const QString& password);

    std::unique_ptr<Cursor> query(const QString& sql) override;
    std::unique_ptr<Cursor> table(const QString& name, const QStringList& indexFields) override;
    void updateRecord(const RecordUpdate& update) override;

    // Whether the server was lost; the next call then tries to attach again.
    bool broken() const { return m_attachment->broken(); }

private:
    std::shared_ptr<FirebirdAttachment> attachment();

    QString m_serverName;
    QString m_user;
    QString m_password;
    std::shared_ptr<FirebirdAttachment> m_attachment;
};

} // namespace tfx::firebird
