#pragma once

#include "IsqlScript.h"
#include "PsqlScript.h"

#include <QString>
#include <optional>

namespace tfx {

class Database;

namespace test {

// A login to one of the private servers that scripts/test-servers.sh starts; the env.sh it
// writes exports the variables read here.
struct ServerLogin
{
    QString name; // the Firebird connection string, or the ODBC data source
    QString user;
    QString password;
};

// Empty when the server's variables are absent.
std::optional<ServerLogin> firebirdLogin();
std::optional<ServerLogin> odbcLogin();

inline constexpr const char* noFirebird =
    "No Firebird server: run scripts/test-servers.sh start DIR and source DIR/env.sh";
inline constexpr const char* noOdbc =
    "No ODBC data source: run scripts/test-servers.sh start DIR and source DIR/env.sh";

// Points a connection at Paradox tables or at a server through its alias, the way the
// Standard, Interbase and MSSQL profiles do.
void useParadox(Database& database, const QString& folder, bool enableBcd = false);
void useFirebird(Database& database, const ServerLogin& login);
void useOdbc(Database& database, const ServerLogin& login);

// Runs SQL as another user of the database would, without our drivers.
IsqlScript isqlFor(const ServerLogin& login);
// psql over the PostgreSQL server's local socket, as `user` (no password is asked there).
PsqlScript psqlAs(const QString& user);

} // namespace test
} // namespace tfx
