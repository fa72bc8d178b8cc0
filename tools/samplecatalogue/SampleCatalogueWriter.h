#pragma once

#include "SampleCatalogueOptions.h"
#include "SampleSqlExport.h"

#include <QStringList>
#include <optional>

namespace tfx::sample {

// Generates the catalogue and writes everything the options ask for: the Paradox tables and
// pictures into the output folder and, when a path is given, the SQL script.
class SampleCatalogueWriter
{
public:
    struct Result
    {
        QStringList files;
        int products = 0;
        qint64 movements = 0;
    };

    static Result write(const SampleCatalogueOptions& options, const QString& sqlPath = {},
                        SqlDialect dialect = SqlDialect::Firebird);
};

} // namespace tfx::sample
