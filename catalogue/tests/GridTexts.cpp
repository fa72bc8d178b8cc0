/*
 * Turns every product row into the strings the grid would show, one per field in shownFields()
 * order. Each cell is formatted from its field definition, its stored value and the given regional
 * settings.
 */
#include "GridTexts.h"

#include "DataSet.h"

namespace tfx::test {

QStringList shownFields()
{
    return {QStringLiteral("Produto"),    QStringLiteral("Descricao"),    QStringLiteral("Unidade"),
            QStringLiteral("Estoque"),    QStringLiteral("Preco_Tabela"), QStringLiteral("Grosso"),
            QStringLiteral("Preco01"),    QStringLiteral("Preco02"),      QStringLiteral("Preco03"),
            QStringLiteral("Preco04"),    QStringLiteral("Preco05"),      QStringLiteral("Preco06"),
            QStringLiteral("Referencia"), QStringLiteral("Aplicacao"),    QStringLiteral("Foto")};
}

QList<QStringList> gridTexts(DataSet& products, const RegionalSettings& settings)
{
    // Every row is fetched first, so that fetchedCount covers the whole result and not only the
    // rows that the open read.
    products.fetchAll();
    QList<const Field*> fields;
    // The fields are looked up by name once and then reused for every row.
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
