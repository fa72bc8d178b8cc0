/*
 * Opens and owns one ODBC connection handle. The constructor allocates it on the shared
 * environment, sets a login timeout, connects, asks for read committed and reads the data source's
 * naming rules through it. The destructor disconnects only a handle that connected and frees any
 * handle still held. raise and check turn a failed call's diagnostics into an engine error,
 * setting the broken flag first when those diagnostics show the connection was lost.
 * bufferOpenCursors has every registered cursor read its remaining rows.
 */
#include "OdbcLink.h"

#include "EDBEngineError.h"
#include "OdbcCursor.h"
#include "OdbcDiagnostics.h"
#include "OdbcEnvironment.h"
#include "OdbcText.h"

#include <sqlext.h>

namespace tfx::odbc {

namespace {

// Without a limit some drivers wait minutes for a host that does not answer.
constexpr SQLULEN kLoginTimeoutSeconds = 15;

SQLSMALLINT lengthOf(const QString& text)
{
    // An empty user or password goes as a null pointer with length 0, paired with argument below;
    // any other text goes as a null-terminated string (SQL_NTS).
    return text.isEmpty() ? 0 : SQL_NTS;
}
SQLWCHAR* argument(const QString& text)
{
    return text.isEmpty() ? nullptr : wide(text);
}

} // namespace

OdbcLink::OdbcLink(const QString& dsn, const QString& user, const QString& password)
{
    const SQLHENV env = environment();
    // No connection handle exists when allocation fails, so the diagnostics are read from the
    // environment.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &m_handle)))
        odbc::raise(diagnosticsOf(SQL_HANDLE_ENV, env), dbierr::ConnectFailed);
    // Set before SQLConnectW so that it governs this login; its result is not checked.
    SQLSetConnectAttrW(m_handle, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    const SQLRETURN rc = SQLConnectW(m_handle, wide(dsn), SQL_NTS, argument(user), lengthOf(user),
                                     argument(password), lengthOf(password));
    if (!SQL_SUCCEEDED(rc)) {
        // Read before SQLFreeHandle, since the diagnostics live on the handle being freed.
        const auto diagnostics = diagnosticsOf(SQL_HANDLE_DBC, m_handle);
        SQLFreeHandle(SQL_HANDLE_DBC, m_handle);
        m_handle = SQL_NULL_HDBC;
        odbc::raise(diagnostics, dbierr::ConnectFailed);
    }
    // Lets the destructor call SQLDisconnect; a handle that never connected is only freed.
    m_connected = true;
    // Read committed is what the data source is asked for; a driver that has no such setting
    // keeps its own default.
    SQLSetConnectAttrW(m_handle, SQL_ATTR_TXN_ISOLATION,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_TXN_READ_COMMITTED)), 0);
    // Naming asks the driver through the open connection, so it comes after the connect has
    // succeeded.
    m_naming = OdbcNaming(m_handle);
}

OdbcLink::~OdbcLink()
{
    if (m_handle == SQL_NULL_HDBC)
        return;
    if (m_connected)
        SQLDisconnect(m_handle);
    SQLFreeHandle(SQL_HANDLE_DBC, m_handle);
}

void OdbcLink::raise(SQLSMALLINT handleType, SQLHANDLE handle, int fallbackCode)
{
    const auto diagnostics = diagnosticsOf(handleType, handle);
    // Only lost-connection diagnostics set m_broken; other failures leave the link usable.
    if (connectionLost(diagnostics))
        m_broken = true;
    odbc::raise(diagnostics, fallbackCode);
}

void OdbcLink::check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, int fallbackCode)
{
    if (!SQL_SUCCEEDED(rc))
        raise(handleType, handle, fallbackCode);
}

void OdbcLink::bufferOpenCursors()
{
    // Iterates a copy, so the loop is unaffected if m_cursors changes during bufferRemainingRows.
    const auto cursors = m_cursors;
    for (OdbcCursor* cursor : cursors)
        cursor->bufferRemainingRows();
}

} // namespace tfx::odbc
