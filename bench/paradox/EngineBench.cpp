/*
 * Times the stock query and the description search through a Paradox-driver Database on the
 * folder, printing one PhaseMeter line per phase and then result lines with medians for the main
 * program to collect. A first pass reads both tables outside the medians; each round then edits
 * both files, runs each query cold, then again warm, then searches for a second word.
 */
#include "EngineBench.h"

#include "BenchQueries.h"
#include "BenchResults.h"
#include "Database.h"
#include "PhaseMeter.h"
#include "Session.h"
#include "TableEdit.h"

#include <QDir>
#include <cstdio>

namespace tfx::bench {

namespace {

qint64 fetchAll(Database& database, const QString& sql)
{
    // Every row is stepped through, but none of its values is looked at; the count is only printed
    // as the phase's rows.
    auto cursor = database.connection().query(sql);
    QVariantList row;
    qint64 rows = 0;
    while (cursor->next(row))
        ++rows;
    return rows;
}

} // namespace

void EngineBench::run(const QString& folder, int rounds)
{
    const QString side = QStringLiteral("engine");
    Database database(Session::defaultSession());
    database.setDriverName(QStringLiteral("STANDARD"));
    database.params() = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                         QStringLiteral("ENABLE BCD=FALSE")};
    database.open();
    const QString search = searchQuery(searchWord);
    PhaseMeter meter;

    meter.begin();
    qint64 rows = fetchAll(database, stockQuery);
    meter.end(side, QStringLiteral("stock, first read"), rows);
    meter.begin();
    rows = fetchAll(database, search);
    meter.end(side, QStringLiteral("search, first read"), rows);

    QList<double> coldStock, coldSearch, warmStock, warmSearch, newSearch;
    for (int round = 0; round < rounds; ++round) {
        // Passing the round moves the edit to another block each time, so every round's files
        // really differ from the round before.
        editOneRecord(QDir(folder).filePath(QStringLiteral("Estoque.DB")),
                      QStringLiteral("Quantidade"), round);
        editOneRecord(QDir(folder).filePath(QStringLiteral("Cad_Produtos.DB")),
                      QStringLiteral("Preco_Tabela"), round);
        meter.begin();
        rows = fetchAll(database, stockQuery);
        coldStock << meter.end(side, QStringLiteral("stock, cold (files changed)"), rows);
        meter.begin();
        rows = fetchAll(database, search);
        coldSearch << meter.end(side, QStringLiteral("search, cold (files changed)"), rows);
        // Runs straight after the cold query with nothing changed in between, so the engine finds
        // the files as it last read them.
        meter.begin();
        rows = fetchAll(database, stockQuery);
        warmStock << meter.end(side, QStringLiteral("stock, warm (unchanged)"), rows);
        meter.begin();
        rows = fetchAll(database, search);
        warmSearch << meter.end(side, QStringLiteral("search, warm (unchanged)"), rows);
        meter.begin();
        // Its result of the round before went with the files' change.
        rows = fetchAll(database, searchQuery(otherWord));
        newSearch << meter.end(side, QStringLiteral("search, warm tables, new word"), rows);
    }
    std::printf("%-16s peak memory of the process (ru_maxrss): %.1f MiB\n", qPrintable(side),
                PhaseMeter::processPeakMiB());
    // With the default nine rounds, each median is the fifth of the sorted timings.
    std::printf("%sengine.stock.cold %.3f\n", resultPrefix, median(coldStock));
    std::printf("%sengine.search.cold %.3f\n", resultPrefix, median(coldSearch));
    std::printf("%sengine.stock.warm %.3f\n", resultPrefix, median(warmStock));
    std::printf("%sengine.search.warm %.3f\n", resultPrefix, median(warmSearch));
    std::printf("%sengine.search.new %.3f\n", resultPrefix, median(newSearch));
    std::printf("%sengine.peak %.1f\n", resultPrefix, PhaseMeter::processPeakMiB());
}

} // namespace tfx::bench
