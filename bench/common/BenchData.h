#pragma once

#include <QString>

namespace tfx::bench {

// The benchmark's catalogue: the sample catalogue generator's rows written once as Paradox tables
// and once as two native SQLite databases holding the same rows.
class BenchData
{
public:
    // Native SQLite with the keys and the index the Paradox tables have (Produto, Lancamento,
    // Codigo; Inicio and Final).
    static QString keysOnlyDatabase(const QString& folder);
    // The same plus an index on Descricao and one covering the stock query.
    static QString indexedDatabase(const QString& folder);

    // Writes the catalogue into `folder` unless it holds one of these sizes already.
    static void prepare(const QString& folder, int products, qint64 movements);
};

} // namespace tfx::bench
