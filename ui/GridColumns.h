#pragma once

#include "TierPrices.h"

#include <QList>
#include <QString>

namespace tfx {

// A column of the product grid as designed, and as the tier activation changes it.
struct GridColumn
{
    QString field;
    QString title;
    int width = 0;
    bool visible = true;
};

// The twelve designed columns: Produto, Descricao, Unidade, Estoque, Preco_Tabela, Grosso,
// then Preco01 ... Preco06, hidden.
QList<GridColumn> designedGridColumns();

constexpr int DescriptionColumn = 1;
constexpr int FirstTierColumn = 6;
constexpr int TierColumnWidth = 65;

// Shows the column of each active tier: 65 pixels taken from the description column, the tier's
// column made visible, 65 pixels wide and titled with the tier's title.
void activateTierColumns(QList<GridColumn>& columns, const QList<Tier>& tiers);

} // namespace tfx
