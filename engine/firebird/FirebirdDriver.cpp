/*
 * Creates a Firebird connection for the given server name and credentials, behind the generic
 * Connection interface.
 */
#include "FirebirdDriver.h"

#include "FirebirdConnection.h"

namespace tfx::firebird {

std::unique_ptr<Connection> connect(const QString& serverName, const QString& user,
                                    const QString& password)
{
    return std::make_unique<FirebirdConnection>(serverName, user, password);
}

} // namespace tfx::firebird
