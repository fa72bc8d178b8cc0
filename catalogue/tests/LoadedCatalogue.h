#pragma once

#include "SampleCatalogueData.h"

#include <QString>
#include <memory>

class QTemporaryDir;

namespace tfx {

class Database;

namespace test {

// The tables of a sample catalogue loaded into one engine, in a database of their own: Paradox
// tables in a folder, a Firebird database created for them (WIN1252 with the Brazilian
// collation WIN_PTBR, as a shop's database here would be), or a PostgreSQL schema owned by a
// login of its own, reached through the ODBC data source (the "MSSQL" profile).
class LoadedCatalogue
{
public:
    enum Engine
    {
        Paradox,
        Firebird,
        Odbc
    };

    // `name` tells apart the databases of one test run: letters, digits and '_'.
    LoadedCatalogue(Engine engine, const QString& name);
    ~LoadedCatalogue(); // drops the database (no connection to it may remain)

    // Why the engine cannot be reached here (its server's variables are absent), or empty.
    static QString unavailable(Engine engine);
    static QString engineName(Engine engine);

    // Replaces whatever was loaded with `data`; false with a warning on failure.
    bool load(const sample::SampleCatalogueData& data);

    // Points a connection at the loaded tables through the engine's profile.
    void connect(Database& database) const;

    // The Paradox folder (Paradox only).
    QString folder() const;

private:
    bool loadFirebird(const sample::SampleCatalogueData& data);
    bool loadPostgres(const sample::SampleCatalogueData& data);
    QString firebirdDatabase() const;
    QString postgresLogin() const;
    void drop();

    Engine m_engine;
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_work;
};

} // namespace test
} // namespace tfx
