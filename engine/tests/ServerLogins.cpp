/*
 * Turns the variables that env.sh exports into logins, and points a Database at Paradox, Firebird
 * or ODBC. Each use function replaces the connection's whole parameter list, so the function
 * called last decides how the connection opens.
 */
#include "ServerLogins.h"

#include "Database.h"

namespace tfx::test {

std::optional<ServerLogin> firebirdLogin()
{
    const QString server = qEnvironmentVariable("TARIFEX_FB_SERVER");
    // Only the server name is required: the user defaults to SYSDBA and the password may be empty.
    if (server.isEmpty())
        return std::nullopt;
    return ServerLogin{server, qEnvironmentVariable("TARIFEX_FB_USER", QStringLiteral("SYSDBA")),
                       qEnvironmentVariable("TARIFEX_FB_PASSWORD")};
}

std::optional<ServerLogin> odbcLogin()
{
    const QString dsn = qEnvironmentVariable("TARIFEX_ODBC_DSN");
    // The ODBC login also needs TARIFEX_PG_HOST, the host that psqlAs reaches to read back what
    // the driver wrote.
    if (dsn.isEmpty() || qEnvironmentVariable("TARIFEX_PG_HOST").isEmpty())
        return std::nullopt;
    return ServerLogin{dsn, qEnvironmentVariable("TARIFEX_ODBC_USER"),
                       qEnvironmentVariable("TARIFEX_ODBC_PASSWORD")};
}

void useParadox(Database& database, const QString& folder, bool enableBcd)
{
    database.setDriverName(QStringLiteral("STANDARD"));
    // Assigning params discards any parameters that were set before.
    database.params() = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                         QStringLiteral("ENABLE BCD=") +
                             (enableBcd ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))};
    database.setTransIsolation(TransIsolation::DirtyRead);
}

void useFirebird(Database& database, const ServerLogin& login)
{
    // Firebird is reached through this fixed alias; the login supplies only the server, the user
    // and the password.
    database.setAliasName(QStringLiteral("Orquel"));
    database.params() = {QStringLiteral("SERVER NAME=") + login.name,
                         QStringLiteral("USER NAME=") + login.user,
                         QStringLiteral("password=") + login.password};
}

void useOdbc(Database& database, const ServerLogin& login)
{
    // Under ODBC the data source name is itself the alias, so no server name parameter is set.
    database.setAliasName(login.name);
    database.params() = {QStringLiteral("USER NAME=") + login.user,
                         QStringLiteral("password=") + login.password};
}

IsqlScript isqlFor(const ServerLogin& login)
{
    return IsqlScript(login.name, login.user, login.password);
}

PsqlScript psqlAs(const QString& user)
{
    // No password is passed, and an unset variable becomes an empty argument.
    return PsqlScript(qEnvironmentVariable("TARIFEX_PG_HOST"),
                      qEnvironmentVariable("TARIFEX_PG_PORT"), user,
                      qEnvironmentVariable("TARIFEX_PG_DATABASE"));
}

} // namespace tfx::test
