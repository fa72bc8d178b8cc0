#pragma once

#include <QString>

namespace tfx::bench {

// The large sample catalogue twice over, kept in a folder between runs: as Paradox tables for
// Tarifex, and as a native SQLite database with the same rows and the same keys and index.
class BenchCatalogue
{
public:
    // Writes what the folder does not hold yet for these sizes.
    static void prepare(const QString& folder, int products, qint64 movements);
    static QString sqlitePath(const QString& folder);
};

} // namespace tfx::bench
