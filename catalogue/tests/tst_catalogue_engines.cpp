// One sample catalogue in all three engines (Paradox tables, a Firebird database and a
// PostgreSQL database reached through ODBC) gives the same rows, stock figures and tier prices.
//
// What stays the database's own: the case and accent rules of LIKE, the collation of ORDER BY
// and where NULLs sort. Our Paradox engine ignores case and accents, as a clerk typing "trico"
// expects, and so does a Firebird database with the Brazilian collation WIN_PTBR, which is how
// these tests create it. PostgreSQL, standing in for a server behind ODBC, compares exactly:
// a search typed in the stored case and accents lists the same rows everywhere, while "trico"
// finds nothing there, and rows come in code-point order. Every search is checked against the
// engine's own rules, and against Paradox wherever the rules agree.
#include "Catalogue.h"
#include "GridTexts.h"
#include "LoadedCatalogue.h"
#include "SampleCatalogueGenerator.h"
#include "SampleEdgeCases.h"
#include "SampleSettings.h"
#include "Session.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;
using test::LoadedCatalogue;
using Engine = LoadedCatalogue::Engine;
namespace edge = sample::edge;

// Registered so that Engine and SearchMode can be QTest data columns.
Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(SearchMode)

namespace {

// The order in which each data function adds its rows, Paradox first.
const QList<Engine> allEngines = {LoadedCatalogue::Paradox, LoadedCatalogue::Firebird,
                                  LoadedCatalogue::Odbc};

// Which price-table contents priceRows() loads before opening the catalogue.
enum class PriceRows
{
    Sample,     // two rows whose key order is not their Inicio order
    SameInicio, // three rows, two of them starting together
    // Empty price table: every tier is inactive.
    None,
};

// Cells of the grid checked for one product.
const QStringList checkedCells = {
    QStringLiteral("Estoque"), QStringLiteral("Preco_Tabela"), QStringLiteral("Grosso"),
    QStringLiteral("Preco01"), QStringLiteral("Preco02"),      QStringLiteral("Preco03"),
    QStringLiteral("Preco04"), QStringLiteral("Preco05"),      QStringLiteral("Preco06")};

// One cell per row: column(rows, 0) gives the product codes, since Produto is the first shown
// field.
QStringList column(const QList<QStringList>& rows, int index)
{
    QStringList values;
    for (const QStringList& row : rows)
        values << row[index];
    return values;
}

// Sorts by code with plain QString comparison, so listings from engines with different ORDER BY
// collations can be compared row by row.
QList<QStringList> byCode(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a[0] < b[0]; });
    return rows;
}

// Without case and accents: "Tricô" and "TRICO" are alike.
QString folded(const QString& text)
{
    QString out;
    // Decomposes into form D so that an accented letter becomes its base letter plus a combining
    // mark, then drops the marks and upper-cases the rest: "Tricô" becomes "TRICO".
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toUpper();
    }
    return out;
}

// Whether the non-empty keys come in ascending order, compared as the engine compares them.
bool inOrder(const QStringList& keys, Engine engine)
{
    QString previous;
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue; // NULLs sort first or last, as the engine likes
        // PostgreSQL is compared exactly, by code point. Paradox and Firebird are compared folded,
        // because their rules ignore case and accents.
        const QString a = engine == LoadedCatalogue::Odbc ? previous : folded(previous);
        const QString b = engine == LoadedCatalogue::Odbc ? key : folded(key);
        if (QString::compare(a, b) > 0) {
            qWarning().noquote() << "out of order:" << previous << "before" << key;
            return false;
        }
        // Empty keys never become previous, so the order check runs between the non-empty keys on
        // either side of them.
        previous = key;
    }
    return true;
}

// Maps a search mode to the grid column of the field it orders by.
int orderColumn(SearchMode mode)
{
    const QString field = mode == SearchMode::Code          ? QStringLiteral("Produto")
                          : mode == SearchMode::Description ? QStringLiteral("Descricao")
                                                            : QStringLiteral("Referencia");
    return int(test::shownFields().indexOf(field));
}

// Sizes are compared first so that a missing row fails plainly, then each row so that the report
// names the row that differs.
void compareRows(const QList<QStringList>& actual, const QList<QStringList>& expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype r = 0; r < actual.size(); ++r)
        QCOMPARE(actual[r], expected[r]);
}

} // namespace

Q_DECLARE_METATYPE(PriceRows)

class TestCatalogueEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void searches_data();
    void searches();
    void cells_data();
    void cells();
    void priceRows_data();
    void priceRows();

private:
    // The product list after the search, as the grid shows it, on a catalogue opened the way
    // the window's creation sequence opens it.
    QList<QStringList> listing(const LoadedCatalogue& loaded, SearchMode mode, bool reset,
                               const QString& text);
    const LoadedCatalogue& loaded(Engine engine);

    Session m_session;
    // The generator's output folder, kept for the life of the test object.
    QTemporaryDir m_pictures;
    sample::SampleCatalogueData m_data;
    // Holds one loaded catalogue per reachable engine; unreachable engines have no entry.
    std::map<Engine, std::unique_ptr<LoadedCatalogue>> m_loaded;
};

void TestCatalogueEngines::initTestCase()
{
    sample::SampleCatalogueOptions options;
    options.outputFolder = m_pictures.path();
    // Generated once and loaded into every engine, so all engines hold the same rows.
    m_data = sample::SampleCatalogueGenerator(options).generate();
    for (Engine engine : allEngines) {
        // Unreachable engines are skipped here, and each of their test rows then skips on its own.
        if (!LoadedCatalogue::unavailable(engine).isEmpty())
            continue;
        auto loaded = std::make_unique<LoadedCatalogue>(engine, QStringLiteral("catalogue_sample"));
        QVERIFY2(loaded->load(m_data), qPrintable(LoadedCatalogue::engineName(engine)));
        m_loaded[engine] = std::move(loaded);
    }
}

void TestCatalogueEngines::cleanupTestCase()
{
    // Destroys every LoadedCatalogue, dropping each database before the program ends.
    m_loaded.clear();
}

const LoadedCatalogue& TestCatalogueEngines::loaded(Engine engine)
{
    // at() throws for an engine that has no entry, so callers check unavailable() first.
    return *m_loaded.at(engine);
}

QList<QStringList> TestCatalogueEngines::listing(const LoadedCatalogue& loaded, SearchMode mode,
                                                 bool reset, const QString& text)
{
    // A new catalogue on each call, so no state carries over from one listing to the next.
    Catalogue catalogue(m_session);
    loaded.connect(catalogue.database1());
    catalogue.openDataSets();
    if (reset)
        catalogue.reset(mode);
    else
        catalogue.search(mode, text);
    // Formatted with the Brazilian sample settings, which is what expected texts such as "R$
    // 89,90" assume.
    return test::gridTexts(catalogue.qProdutos(), samples::brazilian());
}

void TestCatalogueEngines::searches_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<SearchMode>("mode");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // the rows' codes, or with `exact` false some
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("count"); // -1: any
    QTest::addColumn<bool>("likeParadox");

    // Counts the active products (inativo "F") and those of them with a reference, for the rows
    // whose exact row count is known.
    int active = 0, activeWithReference = 0;
    for (const sample::SampleProduct& p : m_data.products) {
        if (p.inativo == QLatin1String("F")) {
            ++active;
            activeWithReference += p.referencia.isNull() ? 0 : 1;
        }
    }
    // The sample's edge-case products whose descriptions carry D'ALVA, with or without a
    // percentage before it.
    const QStringList dAlva = {edge::quote50PercentDAlva, edge::quote50CmDAlva, edge::quoteDAlva};
    const QStringList inactive = {edge::inactiveWithReference12, edge::inactiveDAlva,
                                  edge::inactiveNull};
    const QStringList nullReferences = {edge::nullSpecialPrice, edge::nullReference};
    const auto D = SearchMode::Description, C = SearchMode::Code, R = SearchMode::Reference;

    for (Engine e : allEngines) {
        const QByteArray n = LoadedCatalogue::engineName(e).toLatin1();
        // Prefixes each row name with the engine, for example "paradox: quote", and supplies the
        // engine column itself.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", n.constData(), name) << e;
        };
        // The inactive products must never be listed, even though one of them matches the
        // description.
        row("quote") << D << false << "D'ALVA" << dAlva << true << inactive << -1 << true;
        // The typed % is a LIKE wildcard too, so the search finds quote50CmDAlva as well as
        // quote50PercentDAlva.
        row("percent sign and quote")
            << D << false << "50% D'ALVA"
            << QStringList{edge::quote50PercentDAlva, edge::quote50CmDAlva} << true << QStringList()
            << -1 << true;
        // _ matches any single character, so D_ALVA finds all three D'ALVA products.
        row("underscore is any character")
            << D << false << "D_ALVA" << dAlva << true << QStringList() << -1 << true;
        // BLUSA DE ALGODÃO ROSA, CUECA BOXER ALGODÃO, and ordinary products.
        row("accents") << D << false << "ALGOD\u00c3O" << QStringList{"100003", "100011"} << false
                       << QStringList() << -1 << true;
        // '%%' matches every active product, checked by the exact count of active products.
        row("empty description box")
            << D << false << "" << QStringList() << false << inactive << active << true;
        // Entering the box applies AND 1 = 1, which must list the same active products as an empty
        // search.
        row("entering the description box")
            << D << true << "" << QStringList() << false << inactive << active << true;
        // Produto = '' matches no product, so the exact expected list is empty.
        row("empty code box") << C << false << "" << QStringList() << true << QStringList() << -1
                              << true;
        row("code") << C << false << edge::negativeStock << QStringList{edge::negativeStock} << true
                    << QStringList() << -1 << true;
        row("entering the code box")
            << C << true << "" << QStringList() << false << inactive << active << true;
        // LIKE '%12%' finds 12 anywhere in the reference, and exact also fixes the order the rows
        // come in.
        row("reference 12") << R << false << "12"
                            << QStringList{edge::referenceExactly12, edge::reference12InCj1200,
                                           edge::reference12InRef512B}
                            << true << QStringList() << -1 << true;
        // LIKE never matches a NULL reference, so only the active products that have a reference
        // are listed.
        row("empty reference box") << R << false << "" << QStringList() << false
                                   << nullReferences + inactive << activeWithReference << true;
        // A lone % gives '%%%', which matches the same rows as an empty box.
        row("percent sign typed in the reference box")
            << R << false << "%" << QStringList() << false << nullReferences + inactive
            << activeWithReference << true;
        // The one search whose rows depend on the database's case and accent rules.
        if (e == LoadedCatalogue::Odbc)
            row("lower case without accent")
                << D << false << "trico" << QStringList() << true << QStringList() << -1 << false;
        else
            row("lower case without accent")
                << D << false << "trico" << QStringList{edge::mixedCase} << false << QStringList()
                << -1 << true;
    }
}

void TestCatalogueEngines::searches()
{
    QFETCH(Engine, engine);
    QFETCH(SearchMode, mode);
    QFETCH(bool, reset);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);
    QFETCH(QStringList, absent);
    QFETCH(int, count);
    QFETCH(bool, likeParadox);
    // Skips before loaded() is called, since it would throw for an engine without a database.
    if (const QString why = LoadedCatalogue::unavailable(engine); !why.isEmpty())
        QSKIP(qPrintable(why));

    const QList<QStringList> rows = listing(loaded(engine), mode, reset, text);
    const QStringList codes = column(rows, 0);
    // With exact the codes must match in the listed order; otherwise each expected code only has
    // to appear somewhere in the result.
    if (exact) {
        QCOMPARE(codes, expected);
    } else {
        for (const QString& code : expected)
            QVERIFY2(codes.contains(code), qPrintable(code));
    }
    for (const QString& code : absent)
        QVERIFY2(!codes.contains(code), qPrintable(code));
    if (count >= 0)
        QCOMPARE(codes.size(), count);
    // The ORDER BY column is checked against the engine's own collation, not against a fixed one.
    QVERIFY(inOrder(column(rows, orderColumn(mode)), engine));
    // Compared with Paradox only after sorting both listings by code, because the engines may
    // return rows in different orders.
    if (likeParadox && engine != LoadedCatalogue::Paradox)
        compareRows(byCode(rows),
                    byCode(listing(loaded(LoadedCatalogue::Paradox), mode, reset, text)));
}

void TestCatalogueEngines::cells_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("texts"); // of checkedCells
    // The first price row in (Inicio, Final) order has tiers -10 %, 0 %, none, 15 %, none,
    // none: an inactive tier still holds the standard price.
    const struct
    {
        const char* name;
        const char* code;
        QStringList texts;
    } products[] = {
        {"movements add up",
         "100001",
         {"26", "R$ 89,90", "R$ 76,40", "R$ 80,91", "R$ 89,90", "R$ 89,90", "R$ 103,39", "R$ 89,90",
          "R$ 89,90"}},
        {"negative stock, 22.885 shows 22,89",
         edge::negativeStock,
         {"-3", "R$ 19,90", "R$ 16,90", "R$ 17,91", "R$ 19,90", "R$ 19,90", "R$ 22,89", "R$ 19,90",
          "R$ 19,90"}},
        {"stock with a fraction",
         edge::stock1234Point5,
         {"1.234,5", "R$ 24,90", "R$ 21,10", "R$ 22,41", "R$ 24,90", "R$ 24,90", "R$ 28,64",
          "R$ 24,90", "R$ 24,90"}},
        {"null standard price: tiers 0",
         edge::nullStandardPrice,
         {"4", "", "R$ 39,90", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00"}},
        {"null special price",
         edge::nullSpecialPrice,
         {"7", "R$ 45,00", "", "R$ 40,50", "R$ 45,00", "R$ 45,00", "R$ 51,75", "R$ 45,00",
          "R$ 45,00"}},
        {"no movements: empty stock cell",
         edge::noMovements,
         {"", "R$ 99,90", "R$ 84,90", "R$ 89,91", "R$ 99,90", "R$ 99,90", "R$ 114,89", "R$ 99,90",
          "R$ 99,90"}},
        {"only cancelled movements",
         edge::onlyCancelledMovements,
         {"", "R$ 34,90", "R$ 29,70", "R$ 31,41", "R$ 34,90", "R$ 34,90", "R$ 40,14", "R$ 34,90",
          "R$ 34,90"}},
        {"cancelled and null movements left out",
         edge::cancelledAndNullMovements,
         {"18", "R$ 89,00", "R$ 75,65", "R$ 80,10", "R$ 89,00", "R$ 89,00", "R$ 102,35", "R$ 89,00",
          "R$ 89,00"}},
        {"zero stock",
         edge::zeroStock,
         {"0", "R$ 59,00", "R$ 50,15", "R$ 53,10", "R$ 59,00", "R$ 59,00", "R$ 67,85", "R$ 59,00",
          "R$ 59,00"}},
        {"zero prices",
         edge::zeroPrices,
         {"63", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00",
          "R$ 0,00"}},
    };
    // Every product case is repeated for each engine, under names such as "firebird: zero stock".
    for (Engine e : allEngines) {
        for (const auto& p : products) {
            QTest::addRow("%s: %s", qPrintable(LoadedCatalogue::engineName(e)), p.name)
                << e << QString::fromLatin1(p.code) << p.texts;
        }
    }
}

void TestCatalogueEngines::cells()
{
    QFETCH(Engine, engine);
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    if (const QString why = LoadedCatalogue::unavailable(engine); !why.isEmpty())
        QSKIP(qPrintable(why));
    // Searching by one code should list exactly that product.
    const QList<QStringList> rows = listing(loaded(engine), SearchMode::Code, false, code);
    QCOMPARE(rows.size(), 1);
    QStringList shown;
    for (const QString& name : checkedCells)
        shown << rows[0][test::shownFields().indexOf(name)];
    // The expected texts treat a null Preco_Tabela as 0 in the tier prices: they show R$ 0,00
    // while the standard price cell stays empty.
    QCOMPARE(shown, texts);
}

void TestCatalogueEngines::priceRows_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<PriceRows>("priceRows");
    QTest::addColumn<QStringList>("tiers");  // "title|percentage", empty for an inactive tier
    QTest::addColumn<QStringList>("prices"); // Preco01 ... Preco06 of product 100001 (89,90)
    for (Engine e : allEngines) {
        const QByteArray n = LoadedCatalogue::engineName(e).toLatin1();
        // Tier 4 at 15 %: 89.90 × 15 ÷ 100 + 89.90 = 103.385, shown as R$ 103,39. Inactive tiers
        // 3, 5 and 6 keep 89,90.
        QTest::addRow("%s: smallest Inicio, whatever the key order", n.constData())
            << e << PriceRows::Sample
            << QStringList{"\u00c0 vista|-10", "Cart\u00e3o|0", "", "Prazo 30d|15", "", ""}
            << QStringList{"R$ 80,91", "R$ 89,90", "R$ 89,90", "R$ 103,39", "R$ 89,90", "R$ 89,90"};
        // Rows 1 and 2 start together and row 2 ends first, so its tiers apply: -50 % gives 44.95,
        // 10 % gives 98.89 and 100 % gives 179.80. Its untitled sixth tier shows as "|100".
        QTest::addRow("%s: same Inicio, smallest Final", n.constData())
            << e << PriceRows::SameInicio << QStringList{"Metade|-50", "", "Dez|10", "", "", "|100"}
            << QStringList{"R$ 44,95", "R$ 89,90", "R$ 98,89", "R$ 89,90", "R$ 89,90", "R$ 179,80"};
        // QStringList(6) is six empty strings, so every tier is inactive and every price is the
        // standard 89,90.
        QTest::addRow("%s: empty price table", n.constData())
            << e << PriceRows::None << QStringList(6)
            << QStringList{"R$ 89,90", "R$ 89,90", "R$ 89,90", "R$ 89,90", "R$ 89,90", "R$ 89,90"};
    }
}

void TestCatalogueEngines::priceRows()
{
    QFETCH(Engine, engine);
    QFETCH(PriceRows, priceRows);
    QFETCH(QStringList, tiers);
    QFETCH(QStringList, prices);
    if (const QString why = LoadedCatalogue::unavailable(engine); !why.isEmpty())
        QSKIP(qPrintable(why));

    // A copy of the shared data, so replacing its price rows leaves the other tests' data
    // unchanged.
    sample::SampleCatalogueData data = m_data;
    const auto priceRow = [](int codigo, QDate inicio, QDate final, std::array<QString, 6> titles,
                             std::array<std::optional<double>, 6> percentages) {
        // Each row spans from midnight of its first day to 23:59:59 of its last.
        return sample::SamplePriceRow{codigo, QDateTime(inicio, QTime(0, 0)),
                                      QDateTime(final, QTime(23, 59, 59)), titles, percentages};
    };
    if (priceRows == PriceRows::None) {
        data.priceRows.clear();
    } else if (priceRows == PriceRows::SameInicio) {
        // Gives all six tiers the same percentage.
        const auto all = [](double p) {
            return std::array<std::optional<double>, 6>{p, p, p, p, p, p};
        };
        data.priceRows = {
            priceRow(1, QDate(2024, 1, 1), QDate(2024, 12, 31),
                     {"Ano", "Ano", "Ano", "Ano", "Ano", "Ano"}, all(1)),
            priceRow(2, QDate(2024, 1, 1), QDate(2024, 3, 31), {"Metade", "", "Dez", "", "", ""},
                     {-50.0, std::nullopt, 10.0, std::nullopt, std::nullopt, 100.0}),
            priceRow(3, QDate(2024, 2, 1), QDate(2024, 2, 15), {"Curto", "", "", "", "", ""},
                     all(7)),
        };
    }
    // A database of its own, separate from catalogue_sample, dropped when this function returns.
    LoadedCatalogue loaded(engine, QStringLiteral("catalogue_prices"));
    QVERIFY(loaded.load(data));

    Catalogue catalogue(m_session);
    loaded.connect(catalogue.database1());
    catalogue.openDataSets();
    QStringList shownTiers;
    for (const Tier& tier : catalogue.tiers())
        shownTiers << (tier.active() ? tier.title + u'|' + QString::number(*tier.percentage)
                                     : QString());
    QCOMPARE(shownTiers, tiers);

    // The code search reopens QProdutos, so product 100001 is fetched again with the price table
    // already open.
    catalogue.search(SearchMode::Code, QStringLiteral("100001"));
    const QList<QStringList> rows = test::gridTexts(catalogue.qProdutos(), samples::brazilian());
    QCOMPARE(rows.size(), 1);
    // Takes six cells from Preco01 on, because Preco01 to Preco06 sit next to each other in
    // shownFields().
    QCOMPARE(rows[0].mid(test::shownFields().indexOf(QStringLiteral("Preco01")), 6), prices);
}

QTEST_GUILESS_MAIN(TestCatalogueEngines)
#include "tst_catalogue_engines.moc"
