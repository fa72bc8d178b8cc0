#pragma once

#include "OdbcNaming.h"

#include <sql.h>

#include <QList>
#include <QString>

namespace tfx::odbc {

class OdbcCursor;

// One connection handle to a data source. Shared by the connection and its open cursors so that
// it stays until the last of them is gone. Once the link is lost it is marked broken, never
// reused.
class OdbcLink
{
public:
    OdbcLink(const QString& dsn, const QString& user, const QString& password);
    ~OdbcLink();
    OdbcLink(const OdbcLink&) = delete;
    OdbcLink& operator=(const OdbcLink&) = delete;

    SQLHDBC handle() const { return m_handle; }
    const OdbcNaming& naming() const { return m_naming; }
    bool broken() const { return m_broken; }

    // Raises a failed call's diagnostics, marking the link broken when they say it is lost.
    [[noreturn]] void raise(SQLSMALLINT handleType, SQLHANDLE handle, int fallbackCode);
    void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, int fallbackCode);

    // Many drivers (SQL Server's among them) serve one statement at a time and close cursors at
    // a commit: before another statement runs, the open cursors read their remaining rows.
    void registerCursor(OdbcCursor* cursor) { m_cursors << cursor; }
    void unregisterCursor(OdbcCursor* cursor) { m_cursors.removeAll(cursor); }
    void bufferOpenCursors();

private:
    SQLHDBC m_handle = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_broken = false;
    OdbcNaming m_naming;
    QList<OdbcCursor*> m_cursors;
};

} // namespace tfx::odbc
