/*
 * Wraps one ODBC statement handle allocated on a shared link, which the statement keeps alive
 * through its shared_ptr. Every call goes through check, which passes failures to the link so that
 * it can record a lost connection before raising. SQL_NO_DATA is let through, and fetch turns it
 * into false at the end of the rows.
 */
#include "OdbcStatement.h"

#include "EDBEngineError.h"
#include "OdbcText.h"

#include <sqlext.h>

namespace tfx::odbc {

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcLink> link) : m_link(std::move(link))
{
    // Allocation errors are read from the connection handle, since no statement handle exists yet.
    m_link->check(SQLAllocHandle(SQL_HANDLE_STMT, m_link->handle(), &m_handle), SQL_HANDLE_DBC,
                  m_link->handle(), dbierr::SqlError);
}

OdbcStatement::~OdbcStatement()
{
    if (m_handle != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
}

void OdbcStatement::check(SQLRETURN rc)
{
    if (rc != SQL_NO_DATA)
        m_link->check(rc, SQL_HANDLE_STMT, m_handle, dbierr::SqlError);
}

void OdbcStatement::execDirect(const QString& sql)
{
    check(SQLExecDirectW(m_handle, wide(sql), SQL_NTS));
}

void OdbcStatement::prepare(const QString& sql)
{
    check(SQLPrepareW(m_handle, wide(sql), SQL_NTS));
}

void OdbcStatement::execute()
{
    check(SQLExecute(m_handle));
}

int OdbcStatement::columnCount()
{
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(m_handle, &count));
    return count;
}

bool OdbcStatement::fetch()
{
    const SQLRETURN rc = SQLFetch(m_handle);
    if (rc == SQL_NO_DATA)
        return false;
    check(rc);
    return true;
}

SQLLEN OdbcStatement::rowCount()
{
    SQLLEN rows = 0;
    check(SQLRowCount(m_handle, &rows));
    return rows;
}

void OdbcStatement::closeCursor()
{
    // SQL_CLOSE closes only the open cursor, keeping the handle and the prepared statement for
    // reuse; its result is not checked.
    SQLFreeStmt(m_handle, SQL_CLOSE);
}

} // namespace tfx::odbc
