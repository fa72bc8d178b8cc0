#pragma once

#include "FirebirdStatus.h"

#include <QString>

namespace tfx::firebird {

// One attachment to a database. Shared by the connection and its open cursors so that it stays
// until the last of them is gone. Once the server is lost it is marked broken, never reused.
class FirebirdAttachment
{
public:
    FirebirdAttachment(const QString& serverName, const QString& user, const QString& password);
    ~FirebirdAttachment();
    FirebirdAttachment(const FirebirdAttachment&) = delete;
    FirebirdAttachment& operator=(const FirebirdAttachment&) = delete;

    isc_db_handle* handle() { return &m_handle; }
    // The SQL dialect statements are prepared in: the database's own (1 for old InterBase).
    unsigned short dialect() const { return m_dialect; }
    bool broken() const { return m_broken; }

    // Marks the attachment broken when `status` says the server is gone.
    void noteFailure(const FirebirdStatus& status);
    // Raises the error of a failed call, noting a lost server first.
    void check(const FirebirdStatus& status);

private:
    void readDialect();

    isc_db_handle m_handle = 0;
    unsigned short m_dialect = 3;
    bool m_broken = false;
};

} // namespace tfx::firebird
