#pragma once

#include "OdbcLink.h"

namespace tfx::odbc {

// A transaction of its own on a link that otherwise commits each statement: rolled back when
// dropped before commit; the link commits each statement again afterwards.
class OdbcTransaction
{
public:
    explicit OdbcTransaction(OdbcLink& link);
    ~OdbcTransaction();
    OdbcTransaction(const OdbcTransaction&) = delete;
    OdbcTransaction& operator=(const OdbcTransaction&) = delete;

    void commit();
    void rollback();

private:
    void end(SQLSMALLINT completion);

    OdbcLink& m_link;
    bool m_open = true;
};

} // namespace tfx::odbc
