/*
 * Scopes a transaction by switching the link's autocommit off on construction and back on at
 * destruction. commit and rollback end it through SQLEndTran. A transaction destroyed while still
 * open is rolled back first. The destructor checks neither the rollback's result nor that of
 * restoring autocommit.
 */
#include "OdbcTransaction.h"

#include "EDBEngineError.h"

#include <sqlext.h>

namespace tfx::odbc {

namespace {

void setAutocommit(OdbcLink& link, bool on)
{
    const SQLRETURN rc = SQLSetConnectAttrW(
        link.handle(), SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
    link.check(rc, SQL_HANDLE_DBC, link.handle(), dbierr::SqlError);
}

} // namespace

OdbcTransaction::OdbcTransaction(OdbcLink& link) : m_link(link)
{
    setAutocommit(m_link, false);
}

OdbcTransaction::~OdbcTransaction()
{
    if (m_open)
        SQLEndTran(SQL_HANDLE_DBC, m_link.handle(), SQL_ROLLBACK);
    SQLSetConnectAttrW(m_link.handle(), SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
}

void OdbcTransaction::commit()
{
    end(SQL_COMMIT);
}

void OdbcTransaction::rollback()
{
    end(SQL_ROLLBACK);
}

void OdbcTransaction::end(SQLSMALLINT completion)
{
    // Cleared before SQLEndTran, so a commit that fails and raises is not rolled back again by the
    // destructor.
    m_open = false;
    m_link.check(SQLEndTran(SQL_HANDLE_DBC, m_link.handle(), completion), SQL_HANDLE_DBC,
                 m_link.handle(), dbierr::SqlError);
}

} // namespace tfx::odbc
