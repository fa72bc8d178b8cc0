/*
 * Times the Paradox reader's stages directly, without SQL: a full read of Estoque, then folding,
 * ranking and ordering its Produto column, reads limited to the stock query's fields, a full read
 * of Cad_Produtos with its Descricao ranks, and a re-read of Estoque after an edit. Each stage
 * sits between PhaseMeter begin and end.
 */
#include "ReaderBench.h"

#include "Exception.h"
#include "ParadoxTableReader.h"
#include "PhaseMeter.h"
#include "TableEdit.h"

#include <QDir>

namespace tfx::bench {

namespace {

// Matches field names case-insensitively and throws when none matches, so a renamed field stops
// the run instead of yielding an index of -1.
int columnOf(const paradox::TableData& table, const QString& name)
{
    for (int c = 0; c < table.header.fields.size(); ++c) {
        if (table.header.fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw Exception(QStringLiteral("no field %1").arg(name));
}

} // namespace

void ReaderBench::run(const QString& folder)
{
    using paradox::TableReader;
    const QString side = QStringLiteral("reader");
    const QString stock = QDir(folder).filePath(QStringLiteral("Estoque.DB"));
    const QString products = QDir(folder).filePath(QStringLiteral("Cad_Produtos.DB"));
    PhaseMeter meter;

    meter.begin();
    auto movements = TableReader::read(stock);
    meter.end(side, QStringLiteral("read Estoque"), movements->rowCount);
    // Ordering by a text field folds its distinct values, ranks them, then places the rows.
    const int produto = columnOf(*movements, QStringLiteral("Produto"));
    meter.begin();
    const auto& folded = movements->foldedValues(produto);
    // Reported as the offsets' count less one: three distinct codes would come with four offsets
    // and be shown as 3.
    meter.end(side, QStringLiteral("fold Produto"), qint64(folded.offsets.size() - 1));
    meter.begin();
    const auto& produtoRanks = movements->valueRanks(produto);
    meter.end(side, QStringLiteral("rank Produto"), qint64(produtoRanks.size()));
    meter.begin();
    const auto& order = movements->ascendingOrder(produto);
    meter.end(side, QStringLiteral("order Estoque by Produto's ranks"), qint64(order.size()));

    // The stock query reads three fields only: each alone, then the three together.
    const QStringList stockFields = {QStringLiteral("Produto"), QStringLiteral("Cancelado"),
                                     QStringLiteral("Quantidade")};
    // One flag per field; queried gathers all three flags, while each pass reads a set with a
    // single flag.
    paradox::FieldSet queried(size_t(movements->header.fields.size()), false);
    for (const QString& name : stockFields) {
        paradox::FieldSet alone(queried.size(), false);
        alone[size_t(columnOf(*movements, name))] = true;
        queried[size_t(columnOf(*movements, name))] = true;
        meter.begin();
        const auto only = TableReader::read(stock, nullptr, alone);
        meter.end(side, QStringLiteral("read Estoque's ") + name, only->rowCount);
    }
    meter.begin();
    const auto threeFields = TableReader::read(stock, nullptr, queried);
    meter.end(side, QStringLiteral("read Estoque's three queried fields"), threeFields->rowCount);

    meter.begin();
    auto catalogue = TableReader::read(products);
    meter.end(side, QStringLiteral("read Cad_Produtos"), catalogue->rowCount);
    meter.begin();
    // The column lookup falls inside this phase, together with folding and ranking.
    const int descricao = columnOf(*catalogue, QStringLiteral("Descricao"));
    const auto& ranks = catalogue->valueRanks(descricao);
    meter.end(side, QStringLiteral("fold and rank Descricao"), qint64(ranks.size()));

    editOneRecord(stock, QStringLiteral("Quantidade"), 0);
    meter.begin();
    // The edit of round 0 hits the middle block; the earlier version is passed in while movements
    // still holds it, and the ordering for the new version is rebuilt within the same phase.
    auto changed = TableReader::read(stock, movements.get());
    changed->ascendingOrder(produto);
    meter.end(side, QStringLiteral("Estoque changed: read, ordered"), changed->rowCount);
}

} // namespace tfx::bench
