/*
 * Driver entry point: returns an OdbcConnection built for the given DSN and credentials.
 */
#include "OdbcDriver.h"

#include "OdbcConnection.h"

namespace tfx::odbc {

std::unique_ptr<Connection> connect(const QString& dsn, const QString& user,
                                    const QString& password)
{
    return std::make_unique<OdbcConnection>(dsn, user, password);
}

} // namespace tfx::odbc
