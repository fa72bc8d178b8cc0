/*
 * Builds the price lookup window's three data sets over one connection and fills in their declared
 * query text, table settings and fields. It keeps pointers to the price fields so that the product
 * query's calculation hook can fill the six tier prices of each fetched row. Opening runs stock
 * query, product query, then price table. A search or reset closes only the two queries, rewrites
 * the product query's last two lines and reopens them, leaving the price table as it was. Both
 * paths first ask the engine to read ahead on the two queries' text, when connected.
 */
#include "Catalogue.h"

#include "CatalogueDeclarations.h"

namespace tfx {

void Catalogue::declare(DataSet& dataSet, const DataSetDeclaration& declaration)
{
    // def is a copy, so setting lookupDataSet never touches the shared declaration; a lookupSource
    // naming none of the three data sets leaves it null.
    for (FieldDef def : declaration.fields) {
        if (def.use == FieldKindOfUse::Lookup)
            def.lookupDataSet = dataSetNamed(declaration.lookupSource);
        dataSet.addField(def);
    }
}

DataSet* Catalogue::dataSetNamed(const QString& name)
{
    // Only the three member data sets are searched, in this order, and the first name match wins.
    for (DataSet* dataSet :
         {static_cast<DataSet*>(&m_qEstoque), static_cast<DataSet*>(&m_qProdutos),
          static_cast<DataSet*>(&m_tTabelaPreco)}) {
        if (dataSet->name() == name)
            return dataSet;
    }
    return nullptr;
}

Catalogue::Catalogue(Session& session)
    : m_database1(session), m_qEstoque(qEstoqueDeclaration().name, m_database1),
      m_qProdutos(qProdutosDeclaration().name, m_database1),
      m_tTabelaPreco(tTabelaPrecoDeclaration().name, m_database1)
{
    m_qEstoque.sql() = qEstoqueDeclaration().sql;
    m_qProdutos.sql() = qProdutosDeclaration().sql;
    declare(m_qProdutos, qProdutosDeclaration());
    m_tTabelaPreco.setTableName(tTabelaPrecoDeclaration().tableName);
    m_tTabelaPreco.setIndexFieldNames(tTabelaPrecoDeclaration().indexFieldNames);
    declare(m_tTabelaPreco, tTabelaPrecoDeclaration());

    // Cached once here so that the calculation hook reads these fields by pointer instead of by
    // name for every fetched row.
    m_precoTabela = &m_qProdutos.fieldByName(QStringLiteral("Preco_Tabela"));
    for (int n = 1; n <= TierCount; ++n) {
        // Tier n (1 to 6) pairs Preco0n of the product query with Percentualn of the price table;
        // the fixed 0 in the name only works while TierCount stays below 10.
        m_preco[n - 1] = &m_qProdutos.fieldByName(QStringLiteral("Preco0%1").arg(n));
        m_percentual[n - 1] = &m_tTabelaPreco.fieldByName(QStringLiteral("Percentual%1").arg(n));
    }
    // The hook captures this, so the catalogue must outlive every fetch of QProdutos.
    m_qProdutos.onCalcFields = [this](DataSet& dataSet) { QProdutosCalcFields(dataSet); };
}

void Catalogue::openDataSets()
{
    // Read-ahead runs before anything opens; an exception from an open leaves the earlier data
    // sets open and the later ones untried.
    readAheadQueryTables();
    m_qEstoque.open();
    m_qProdutos.open();
    m_tTabelaPreco.open();
}

void Catalogue::closeDataSets()
{
    m_tTabelaPreco.close();
    m_qProdutos.close();
    m_qEstoque.close();
}

QList<Tier> Catalogue::tiers() const
{
    QList<Tier> tiers;
    for (int n = 1; n <= TierCount; ++n) {
        Tier tier;
        const Field& title = m_tTabelaPreco.fieldByName(QStringLiteral("Titulo%1").arg(n));
        const Field& percent = m_tTabelaPreco.fieldByName(QStringLiteral("Percentual%1").arg(n));
        tier.title = title.asString();
        if (!percent.isNull())
            tier.percentage = percent.asFloat();
        tiers << tier;
    }
    return tiers;
}

void Catalogue::QProdutosCalcFields(DataSet&)
{
    const double p = m_precoTabela->asFloat();
    // With the price table closed each percentage reads 0, so tierPrice(p, 0) = p and every tier
    // shows the standard price.
    for (int n = 0; n < TierCount; ++n)
        m_preco[n]->setAsFloat(tierPrice(p, m_percentual[n]->asFloat()));
}

void Catalogue::search(SearchMode mode, const QString& text)
{
    rewriteAndReopen(searchFilterLine(mode, text), orderLine(mode));
}

void Catalogue::reset(SearchMode mode)
{
    rewriteAndReopen(resetFilterLine(), orderLine(mode));
}

void Catalogue::rewriteAndReopen(const QString& filter, const QString& order)
{
    // The price table is left open, so rows refetched by the reopen are priced from its current
    // row.
    m_qEstoque.close();
    m_qProdutos.close();
    // The text is rewritten before either query reopens; if an open then fails, the new lines stay
    // in place.
    replaceSearchLines(m_qProdutos.sql(), filter, order);
    readAheadQueryTables();
    m_qEstoque.open();
    m_qProdutos.open();
}

void Catalogue::readAheadQueryTables()
{
    if (m_database1.connected()) {
        m_database1.connection().readAhead({m_qEstoque.sqlText(), m_qProdutos.sqlText()});
    }
}

} // namespace tfx
