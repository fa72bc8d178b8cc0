/*
 * Builds the product grid's column list and switches on its price tier columns.
 * designedGridColumns gives six fixed columns followed by one hidden column for each tier.
 * activateTierColumns then reveals the columns of active tiers and pays for their width out of the
 * description column.
 */
#include "GridColumns.h"

namespace tfx {

QList<GridColumn> designedGridColumns()
{
    QList<GridColumn> columns = {
        {QStringLiteral("Produto"), QStringLiteral("C\u00f3d."), 60, true},
        {QStringLiteral("Descricao"), QStringLiteral("Descri\u00e7\u00e3o"), 635, true},
        {QStringLiteral("Unidade"), QStringLiteral("Un."), 30, true},
        // No title set: the grid shows the field name.
        {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 65, true},
        {QStringLiteral("Preco_Tabela"), QStringLiteral("$ padr\u00e3o"), 81, true},
        {QStringLiteral("Grosso"), QStringLiteral("$ especial"), 89, true},
    };
    // The tier columns are appended hidden after the six fixed ones, which is why FirstTierColumn
    // is 6. Their fields run Preco01 upward.
    for (int n = 1; n <= TierCount; ++n)
        columns.append({QStringLiteral("Preco0%1").arg(n), QStringLiteral("Preco %1").arg(n),
                        TierColumnWidth, false});
    return columns;
}

void activateTierColumns(QList<GridColumn>& columns, const QList<Tier>& tiers)
{
    // Stops at TierCount or at the end of `tiers`, whichever comes first. A shorter list leaves
    // the later tier columns hidden.
    for (int n = 1; n <= TierCount && n <= tiers.size(); ++n) {
        if (!tiers[n - 1].active())
            continue;
        // Example: with three active tiers the description shrinks from 635 to 635 - 3 * 65 = 440
        // pixels.
        columns[DescriptionColumn].width -= TierColumnWidth;
        GridColumn& tier = columns[FirstTierColumn + n - 1];
        tier.visible = true;
        tier.width = TierColumnWidth;
        tier.title = tiers[n - 1].title;
    }
}

} // namespace tfx
