#pragma once

#include "OdbcLink.h"

#include <memory>

namespace tfx::odbc {

// One statement handle on a link; its failures raise the driver's diagnostics.
class OdbcStatement
{
public:
    explicit OdbcStatement(std::shared_ptr<OdbcLink> link);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    SQLHSTMT handle() const { return m_handle; }
    OdbcLink& link() { return *m_link; }

    // Raises the statement's diagnostics unless `rc` succeeded (SQL_NO_DATA counts as success).
    void check(SQLRETURN rc);

    void execDirect(const QString& sql);
    void prepare(const QString& sql);
    void execute();
    int columnCount();
    bool fetch();
    SQLLEN rowCount();
    void closeCursor();

private:
    std::shared_ptr<OdbcLink> m_link;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

} // namespace tfx::odbc
