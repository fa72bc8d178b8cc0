#include "GridTexts.h"

#include "DataSet.h"
#include "TierPrices.h"

namespace tfx::test {

QStringList shownFields()
{
    QStringList fields;
    for (const GridColumn& column : designedGridColumns())
        fields << column.field;
    return fields << QStringLiteral("Referencia") << QStringLiteral("Aplicacao")
                  << QStringLiteral("Foto");
}

QList<QStringList> gridTexts(DataSet& products, const RegionalSettings& settings)
{
    products.fetchAll();
    QList<const Field*> fields;
    for (const QString& name : shownFields())
        fields << &products.fieldByName(name);
    QList<QStringList> rows;
    for (int r = 0; r < products.fetchedCount(); ++r) {
        QStringList row;
        for (const Field* field : fields)
            row << Field::displayText(field->def(), products.rowValue(r, field->index()), settings);
        rows << row;
    }
    return rows;
}

} // namespace tfx::test
