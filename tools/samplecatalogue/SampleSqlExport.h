#pragma once

#include "SampleCatalogueData.h"

#include <QString>

namespace tfx::sample {

enum class SqlDialect
{
    Firebird,
    Postgres,
};

// Writes the same catalogue as a SQL script: CREATE TABLE with primary keys and the index on
// Inicio, Final, then the rows. Alpha columns become VARCHAR of the same width, Money and
// Number DOUBLE PRECISION (every value comes back as the very double written: literals are
// printed in the shortest form that reads back exactly), Date and Timestamp TIMESTAMP,
// AutoInc INTEGER.
//  - Firebird: a script for isql, Windows-1252 text, one INSERT per row, grouped into
//    EXECUTE BLOCKs, and a COMMIT every 5000 rows; load it into a database created with
//    DEFAULT CHARACTER SET WIN1252 with `isql-fb -ch WIN1252 -i FILE DATABASE` (for the large
//    catalogue, `gfix -write async` on the database first saves two thirds of the time).
//  - PostgreSQL: a script for psql, UTF-8, one COPY per table inside one transaction:
//    `psql -f FILE`.
class SampleSqlExport
{
public:
    static void write(const SampleCatalogueData& data, const QString& path, SqlDialect dialect);
};

} // namespace tfx::sample
