/*
 * Sets up a database connection from the INI settings. setDesignValues fills in fixed design-time
 * values. applyConnectionProfile closes the connection, clears its parameter lines and refills
 * them according to the configured type, and buildConnection then opens it. Only the "Standard"
 * type gets dirty-read isolation; every other type, including an unknown one, is left with read
 * committed.
 */
#include "ConnectionProfile.h"

#include "Database.h"
#include "Settings.h"

namespace tfx {

void setDesignValues(Database& database)
{
    database.setDatabaseName(QStringLiteral("Confeccao"));
    database.setDriverName(QStringLiteral("STANDARD"));
    // Assigning replaces the whole parameter list rather than appending to it.
    database.params() = {QStringLiteral("PATH=C:\\Vorlane\\Sistemas\\Talbrix\\Dados"),
                         QStringLiteral("DEFAULT DRIVER=PARADOX"),
                         QStringLiteral("ENABLE BCD=FALSE")};
    database.setTransIsolation(TransIsolation::ReadCommitted);
}

void buildConnection(Database& database, const Settings& settings)
{
    applyConnectionProfile(database, settings);
    database.open();
}

void applyConnectionProfile(Database& database, const Settings& settings)
{
    // Closing first lets the new parameters take effect on the next open.
    database.close();
    // Clearing the lines stops an earlier profile's lines from surviving, so an unrecognised type
    // ends up with none.
    database.params().clear();
    TransIsolation isolation = TransIsolation::ReadCommitted;
    if (settings.tipo == QLatin1String("Standard")) {
        database.params() << QStringLiteral("PATH=") + settings.caminho
                          << QStringLiteral("DEFAULT DRIVER=PARADOX")
                          << QStringLiteral("ENABLE BCD=FALSE");
        isolation = TransIsolation::DirtyRead;
    } else if (settings.tipo == QLatin1String("Interbase")) {
        database.setAliasName(QStringLiteral("Orquel"));
        database.params() << QStringLiteral("SERVER NAME=") + settings.caminho
                          << QStringLiteral("USER NAME=SYSDBA")
                          << QStringLiteral("password=plumbvise");
    } else if (settings.tipo == QLatin1String("MSSQL")) {
        database.setAliasName(settings.caminho);
        database.params() << QStringLiteral("USER NAME=sa");
        // The comparison is case-sensitive, so only exactly "Sim" adds the password line.
        if (settings.senhaBD == QLatin1String("Sim"))
            database.params() << QStringLiteral("password=") + settings.senha;
    }
    database.setTransIsolation(isolation);
}

} // namespace tfx
