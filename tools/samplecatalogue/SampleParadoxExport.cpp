/*
 * Maps catalogue data onto three Paradox tables through ParadoxTableWriter. Each table's fields
 * come from the public layout functions, rows are appended as QVariant lists in exactly that field
 * order, and the writer saves them under fixed table names. Empty strings and absent optional
 * numbers become null QVariants. Every table uses the same options apart from block sizes,
 * including a fixed update time.
 */
#include "SampleParadoxExport.h"

#include "ParadoxTableWriter.h"

namespace tfx::sample {

using paradox::ParadoxFieldDef;
using paradox::ParadoxTableWriter;
using paradox::ParadoxWriterOptions;
using paradox::PxType;

namespace {

QVariant optionalValue(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// An empty string and a missing one are written alike, so an empty field cannot be told apart from
// a null one.
QVariant text(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

ParadoxWriterOptions optionsFor(const QByteArray& password, int blockKiB, int indexBlockKiB)
{
    ParadoxWriterOptions o;
    o.blockSizeKiB = blockKiB;
    o.indexBlockSizeKiB = indexBlockKiB;
    o.password = password;
    // A fixed stamp keeps the files identical from run to run.
    o.updateTime = QDateTime(QDate(2024, 1, 15), QTime(9, 0), Qt::UTC);
    return o;
}

QStringList writeProducts(const SampleCatalogueData& data, const QString& folder,
                          const QByteArray& password)
{
    ParadoxTableWriter w(SampleParadoxExport::productFields(), 1, optionsFor(password, 16, 4));
    for (const SampleProduct& p : data.products)
        w.appendRow({p.produto, text(p.descricao), text(p.aplicacao), optionalValue(p.precoTabela),
                     optionalValue(p.grosso), text(p.referencia), text(p.unidade), text(p.foto),
                     text(p.inativo)});
    // The returned list holds the paths of the files this table produced.
    return w.write(folder, QStringLiteral("Cad_Produtos"));
}

QStringList writeMovements(const SampleCatalogueData& data, const QString& folder,
                           const QByteArray& password)
{
    ParadoxTableWriter w(SampleParadoxExport::movementFields(), 1, optionsFor(password, 32, 32));
    const QString counted = QStringLiteral("F"), cancelled = QStringLiteral("T");
    // Lancamento is numbered 1, 2, 3 and so on in movement order, cancelled rows included, so it
    // follows the order of data.movements.
    qint64 lancamento = 0;
    for (const SampleMovement& m : data.movements) {
        // Any flag other than 'F' or 'T' becomes a null Cancelado, which the edge case with a NULL
        // flag needs.
        const QVariant cancelado = m.cancelado == 'F'   ? QVariant(counted)
                                   : m.cancelado == 'T' ? QVariant(cancelled)
                                                        : QVariant();
        w.appendRow(
            {++lancamento, data.products[m.productIndex].produto, m.data, m.quantidade, cancelado});
    }
    return w.write(folder, QStringLiteral("Estoque"));
}

QStringList writePriceRows(const SampleCatalogueData& data, const QString& folder,
                           const QByteArray& password)
{
    ParadoxTableWriter w(SampleParadoxExport::priceFields(), 1, optionsFor(password, 2, 2));
    // The secondary index is added before any row is appended.
    w.addSecondaryIndex(SampleParadoxExport::priceIndex());
    for (const SamplePriceRow& r : data.priceRows) {
        QVariantList row{r.codigo, r.inicio, r.final};
        for (int n = 0; n < 6; ++n)
            row << text(r.titulo[n]) << optionalValue(r.percentual[n]);
        w.appendRow(row);
    }
    return w.write(folder, QStringLiteral("TabelaPrecos"));
}

} // namespace

QList<ParadoxFieldDef> SampleParadoxExport::productFields()
{
    // The Alpha widths are the limits the full-width edge product fills exactly: Descricao 80,
    // Aplicacao 255 and Referencia 50 bytes.
    return {{QStringLiteral("Produto"), PxType::Alpha, 15},
            {QStringLiteral("Descricao"), PxType::Alpha, 80},
            {QStringLiteral("Aplicacao"), PxType::Alpha, 255},
            {QStringLiteral("Preco_Tabela"), PxType::Money},
            {QStringLiteral("Grosso"), PxType::Money},
            {QStringLiteral("Referencia"), PxType::Alpha, 50},
            {QStringLiteral("Unidade"), PxType::Alpha, 10},
            {QStringLiteral("Foto"), PxType::Alpha, 255},
            {QStringLiteral("Inativo"), PxType::Alpha, 1}};
}

QList<ParadoxFieldDef> SampleParadoxExport::movementFields()
{
    return {{QStringLiteral("Lancamento"), PxType::AutoInc},
            {QStringLiteral("Produto"), PxType::Alpha, 15},
            {QStringLiteral("Data"), PxType::Date},
            {QStringLiteral("Quantidade"), PxType::Number},
            {QStringLiteral("Cancelado"), PxType::Alpha, 1}};
}

QList<ParadoxFieldDef> SampleParadoxExport::priceFields()
{
    QList<ParadoxFieldDef> fields = {{QStringLiteral("Codigo"), PxType::AutoInc},
                                     {QStringLiteral("Inicio"), PxType::Timestamp},
                                     {QStringLiteral("Final"), PxType::Timestamp}};
    // After Codigo, Inicio and Final come Titulo1, Percentual1 through Titulo6, Percentual6: 15
    // fields in all.
    for (int n = 1; n <= 6; ++n) {
        fields.append({QStringLiteral("Titulo%1").arg(n), PxType::Alpha, 30});
        fields.append({QStringLiteral("Percentual%1").arg(n), PxType::Number});
    }
    return fields;
}

paradox::ParadoxSecondaryIndexDef SampleParadoxExport::priceIndex()
{
    // The index name, then its fields in key order; the names must match those in priceFields().
    return {QStringLiteral("Vigencia"), {QStringLiteral("Inicio"), QStringLiteral("Final")}};
}

QStringList SampleParadoxExport::write(const SampleCatalogueData& data, const QString& folder,
                                       const QByteArray& password)
{
    // All three tables get the same folder and password, so they are either all encrypted with
    // that password or all plain.
    return writeProducts(data, folder, password) + writeMovements(data, folder, password) +
           writePriceRows(data, folder, password);
}

} // namespace tfx::sample
