#pragma once

#include "ParadoxTableWriter.h"
#include "SampleCatalogueData.h"

#include <QByteArray>
#include <QStringList>

namespace tfx::sample {

// Writes the catalogue as Paradox 7 tables into a folder: Cad_Produtos.DB/.PX (keyed by
// Produto, 16 KiB blocks), Estoque.DB/.PX (keyed by Lancamento, 32 KiB blocks so that two
// million movements stay well inside the 16-bit block numbers) and TabelaPrecos.DB/.PX
// (keyed by Codigo) with the named index "Vigencia" on Inicio;Final (.XG0/.YG0).
class SampleParadoxExport
{
public:
    static QStringList write(const SampleCatalogueData& data, const QString& folder,
                             const QByteArray& password);

    // The shop's table layouts, for tests that write tables of their own rows.
    static QList<paradox::ParadoxFieldDef> productFields();
    static QList<paradox::ParadoxFieldDef> movementFields();
    static QList<paradox::ParadoxFieldDef> priceFields();
    // The index the price table is opened by.
    static paradox::ParadoxSecondaryIndexDef priceIndex();
};

} // namespace tfx::sample
