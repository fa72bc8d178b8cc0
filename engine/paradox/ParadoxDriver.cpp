/*
 * Creates the Paradox connection for a folder, passing the password source and BCD setting on
 * unchanged.
 */
#include "ParadoxDriver.h"

#include "ParadoxConnection.h"

namespace tfx::paradox {

std::unique_ptr<Connection> connect(const QString& folder, PasswordSource& passwords,
                                    bool enableBcd)
{
    return std::make_unique<ParadoxConnection>(folder, passwords, enableBcd);
}

} // namespace tfx::paradox
