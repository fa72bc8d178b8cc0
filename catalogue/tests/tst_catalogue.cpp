// The catalogue's data sets over the sample's Paradox tables: the opening order and what a
// failing step leaves open, the price row of rows fetched before the price table opens, and how
// a search rewrites the product query.
#include "Catalogue.h"
#include "CatalogueDeclarations.h"
#include "Exception.h"
#include "LoadedCatalogue.h"
#include "SampleCatalogueGenerator.h"
#include "Session.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tfx;
using test::LoadedCatalogue;

// Registers SearchMode so that QTest data columns can hold it.
Q_DECLARE_METATYPE(SearchMode)

namespace {

// Runs action and returns the message of a thrown tfx Exception, or an empty string when action
// returns normally; other exception types pass through.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// "1" for an open data set, "0" for a closed one: QEstoque, QProdutos, TTabelaPreco.
QString openSets(Catalogue& catalogue)
{
    // Three characters in openDataSets order, so "110" means both queries opened and the price
    // table did not.
    QString states;
    for (const DataSet* dataSet : {static_cast<DataSet*>(&catalogue.qEstoque()),
                                   static_cast<DataSet*>(&catalogue.qProdutos()),
                                   static_cast<DataSet*>(&catalogue.tTabelaPreco())})
        states += dataSet->active() ? u'1' : u'0';
    return states;
}

// Reads the raw stored value of a fetched row rather than its display text, so comparisons are
// between doubles.
double field(DataSet& dataSet, int row, const QString& name)
{
    return dataSet.rowValue(row, dataSet.fieldByName(name).index()).toDouble();
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void openingOrder_data();
    void openingOrder();
    void rowsFetchedBeforeThePriceTable();
    void productQueryOpensTheStockQuery();
    void searchRewritesTheLastTwoLines_data();
    void searchRewritesTheLastTwoLines();
    void failedSearch_data();
    void failedSearch();

private:
    std::unique_ptr<Catalogue> catalogue();
    void removeFiles(const QStringList& names);

    Session m_session;
    std::unique_ptr<LoadedCatalogue> m_tables;
};

// Each test function gets freshly generated Paradox tables because some tests delete table files.
// Assigning destroys the previous LoadedCatalogue, which drops its folder.
void TestCatalogue::init()
{
    sample::SampleCatalogueOptions options;
    options.outputFolder = QDir::tempPath();
    m_tables =
        std::make_unique<LoadedCatalogue>(LoadedCatalogue::Paradox, QStringLiteral("catalogue"));
    QVERIFY(m_tables->load(sample::SampleCatalogueGenerator(options).generate()));
}

// The catalogue is connected but not opened, so each test chooses when the data sets open.
std::unique_ptr<Catalogue> TestCatalogue::catalogue()
{
    auto catalogue = std::make_unique<Catalogue>(m_session);
    m_tables->connect(catalogue->database1());
    return catalogue;
}

void TestCatalogue::removeFiles(const QStringList& names)
{
    // Deletes from the loaded Paradox folder; if a named file does not exist, QVERIFY fails the
    // test.
    for (const QString& name : names)
        QVERIFY(QFile::remove(m_tables->folder() + u'/' + name));
}

void TestCatalogue::openingOrder_data()
{
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("error"); // the start of the message
    QTest::addColumn<QString>("open");  // QEstoque, QProdutos, TTabelaPreco
    // open lists QEstoque, QProdutos, TTabelaPreco: "100" means only the stock query opened before
    // the error.
    QTest::newRow("every table there") << QStringList() << QString() << "111";
    QTest::newRow("stock table missing: nothing opens")
        << QStringList{"Estoque.DB", "Estoque.PX"} << "Table does not exist."
        << "000";
    QTest::newRow("product table missing: the price table is not tried")
        << QStringList{"Cad_Produtos.DB", "Cad_Produtos.PX"} << "Table does not exist."
        << "100";
    // With these two index files removed, only the price table fails, after both queries have
    // opened.
    QTest::newRow("no index on Inicio;Final") << QStringList{"TabelaPrecos.XG0", "TabelaPrecos.YG0"}
                                              << "No index for fields 'Inicio;Final'"
                                              << "110";
}

void TestCatalogue::openingOrder()
{
    QFETCH(QStringList, removed);
    QFETCH(QString, error);
    QFETCH(QString, open);
    removeFiles(removed);
    auto c = catalogue();

    // The error is caught so that the test can inspect the state left behind.
    const QString message = errorOf([&] { c->openDataSets(); });
    QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error), qPrintable(message));
    QCOMPARE(openSets(*c), open);
    // A closed price table must leave every tier inactive.
    if (!c->tTabelaPreco().active()) {
        for (const Tier& tier : c->tiers())
            QVERIFY(!tier.active());
    }
    // Every row fetched so far was priced before the price table opened: each tier price is
    // the standard price.
    DataSet& products = c->qProdutos();
    for (int r = 0; r < products.fetchedCount(); ++r) {
        for (int n = 1; n <= TierCount; ++n)
            QCOMPARE(field(products, r, QStringLiteral("Preco0%1").arg(n)),
                     field(products, r, QStringLiteral("Preco_Tabela")));
    }

    c->closeDataSets();
    QCOMPARE(openSets(*c), QStringLiteral("000"));
    c->closeDataSets(); // closing closed data sets does nothing
    QCOMPARE(openSets(*c), QStringLiteral("000"));
}

void TestCatalogue::rowsFetchedBeforeThePriceTable()
{
    auto c = catalogue();
    c->openDataSets();
    DataSet& products = c->qProdutos();
    // These are the rows the open already fetched, priced while the price table was still closed.
    const int early = products.fetchedCount();
    // Later rows, and every row after the first entry into a box, see the price row (tier 1
    // is -10 %).
    products.fetchMore(1);
    // Exact double equality holds because the expected value comes from tierPrice, the same
    // computation the calculation hook uses.
    const auto priced = [&](int row) {
        return field(products, row, QStringLiteral("Preco01")) ==
               tierPrice(field(products, row, QStringLiteral("Preco_Tabela")), -10);
    };
    QVERIFY(priced(early));
    // Row 0 was fetched before the price table opened, so its Preco01 still equals the standard
    // price and not the -10 % price.
    QVERIFY(!priced(0));
    c->reset(SearchMode::Description);
    // reset closes and reopens QProdutos, so row 0 is fetched again, this time with the price
    // table open.
    QVERIFY(priced(0));
}

// QEstoque is closed before QProdutos, so the test shows that opening the product query alone
// brings the stock query back.
void TestCatalogue::productQueryOpensTheStockQuery()
{
    auto c = catalogue();
    c->openDataSets();
    c->qEstoque().close();
    c->qProdutos().close();
    c->qProdutos().open();
    QVERIFY(c->qEstoque().active());
}

void TestCatalogue::searchRewritesTheLastTwoLines_data()
{
    QTest::addColumn<SearchMode>("mode");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");
    const auto D = SearchMode::Description, C = SearchMode::Code, R = SearchMode::Reference;
    // The quote is doubled and the typed % is kept inside the added wildcards.
    QTest::newRow("description, quote doubled") << D << false << "50% D'ALVA"
                                                << "AND Descricao LIKE '%50% D''ALVA%'"
                                                << "ORDER BY Descricao";
    // Surrounding spaces are kept, because the text is not trimmed.
    QTest::newRow("description as typed") << D << false << " Camisa "
                                          << "AND Descricao LIKE '% Camisa %'"
                                          << "ORDER BY Descricao";
    QTest::newRow("code") << C << false << "100010"
                          << "AND Produto = '100010'"
                          << "ORDER BY Produto";
    // An empty code still produces a filter line, comparing Produto with an empty string.
    QTest::newRow("empty code") << C << false << ""
                                << "AND Produto = ''"
                                << "ORDER BY Produto";
    QTest::newRow("reference") << R << false << "12"
                               << "AND Referencia LIKE '%12%'"
                               << "ORDER BY Referencia";
    QTest::newRow("entering the code box") << C << true << ""
                                           << "AND 1 = 1"
                                           << "ORDER BY Produto";
    QTest::newRow("entering the reference box") << R << true << ""
                                                << "AND 1 = 1"
                                                << "ORDER BY Referencia";
}

void TestCatalogue::searchRewritesTheLastTwoLines()
{
    QFETCH(SearchMode, mode);
    QFETCH(bool, reset);
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QFETCH(QString, order);
    auto c = catalogue();
    c->openDataSets();
    // Any reopen of the price table would emit closed, and a search must not cause one.
    QSignalSpy priceTableReopened(&c->tTabelaPreco(), &DataSet::closed);
    QSignalSpy stockReopened(&c->qEstoque(), &DataSet::opened);

    // Two rounds show that a second search replaces the previous search's lines instead of
    // stacking new ones after them.
    for (int round = 1; round <= 2; ++round) {
        if (reset)
            c->reset(mode);
        else
            c->search(mode, text);
        const QStringList lines =
            qProdutosDeclaration().sql.mid(0, FilterLine) + QStringList{filter, order};
        QCOMPARE(c->qProdutos().sql(), lines);
        QCOMPARE(openSets(*c), QStringLiteral("111"));
        // QEstoque reopens once per search, so after round n it has been opened n times.
        QCOMPARE(stockReopened.count(), round);
    }
    QCOMPARE(priceTableReopened.count(), 0);
}

void TestCatalogue::failedSearch_data()
{
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("open");
    QTest::newRow("stock table gone") << QStringList{"Estoque.DB", "Estoque.PX"} << "001";
    QTest::newRow("product table gone")
        << QStringList{"Cad_Produtos.DB", "Cad_Produtos.PX"} << "101";
}

void TestCatalogue::failedSearch()
{
    QFETCH(QStringList, removed);
    QFETCH(QString, open);
    auto c = catalogue();
    c->openDataSets();
    // The files are removed after opening, so the failure only shows up when the search reopens
    // the queries.
    removeFiles(removed);
    const QString message =
        errorOf([&] { c->search(SearchMode::Reference, QStringLiteral("12")); });
    QVERIFY2(message.startsWith(QLatin1String("Table does not exist.")), qPrintable(message));
    // The price table stays open in both cases, since a search never closes it; the stock query
    // stays open only when its own table is still there.
    QCOMPARE(openSets(*c), open);
    QCOMPARE(c->qProdutos().fetchedCount(), 0); // the grid is empty
    // The text stays rewritten.
    QCOMPARE(c->qProdutos().sql().mid(FilterLine),
             QStringList({"AND Referencia LIKE '%12%'", "ORDER BY Referencia"}));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
