// Search texts a clerk can type or paste, sent through each engine by the three search modes:
// quotes, wildcards, backslashes, control characters, texts of 10,000 characters, SQL words and
// characters outside Windows-1252. A text never leaves its literal: the search finds exactly the
// products that hold it, or the engine refuses it with its own error; either way the next reset
// lists every active product again and what was found can still be edited.

#include "Catalogue.h"
#include "ConnectionProfile.h"
#include "EDBEngineError.h"
#include "Session.h"
#include "Settings.h"
#include "tst_hostilesearch_catalogue.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace tfx;
using tfx::reliability::HostileSearchCatalogue;

// Lets SearchMode be a column of QTest's data table, filled by addCases and read back with QFETCH
// in check.
Q_DECLARE_METATYPE(tfx::SearchMode)

namespace {

// Each value, cast to int, is the slot of that engine's catalogue in m_catalogues, so there must
// be three values in this order.
enum class Engine
{
    Paradox,
    Firebird,
    Postgres
};

// Returns the Produto codes of the query's rows, sorted so a comparison ignores the order the
// engine returned them in. fetchAll runs before fetchedCount is read, so the loop bound takes in
// every row of the result.
QStringList foundCodes(Query& query)
{
    query.fetchAll();
    const int produto = query.fieldByName(QStringLiteral("Produto")).index();
    QStringList codes;
    for (int row = 0; row < query.fetchedCount(); ++row)
        codes << query.rowValue(row, produto).toString();
    codes.sort();
    return codes;
}

// The list a reset must show: codes of products not marked inativo, sorted as in foundCodes. With
// the catalogue shown that is eleven codes, H99 left out.
QStringList allActive()
{
    QStringList codes;
    for (const auto& p : HostileSearchCatalogue::products()) {
        if (!p.inativo)
            codes << p.produto;
    }
    codes.sort();
    return codes;
}

} // namespace

// Each engine has a data slot and a test slot running the same cases through check. The Firebird
// and ODBC data slots skip when their catalogue slot is null; Paradox has no such skip.
class TestHostileSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void paradox_data() { addCases(); }
    void paradox() { check(Engine::Paradox); }
    void firebird_data()
    {
        // The slot is null only when TARIFEX_FB_SERVER was unset, because a failed build with it
        // set already failed initTestCase. Skipping in the data function skips every row.
        if (!m_catalogues[int(Engine::Firebird)])
            QSKIP("no Firebird server (TARIFEX_FB_SERVER; see scripts/test-servers.sh)");
        addCases();
    }
    void firebird() { check(Engine::Firebird); }
    void odbc_data()
    {
        // The slot is filled only when both TARIFEX_ODBC_DSN and TARIFEX_ODBC_SA_PASSWORD are set.
        if (!m_catalogues[int(Engine::Postgres)])
            QSKIP("no ODBC data source (TARIFEX_ODBC_DSN; see scripts/test-servers.sh)");
        addCases();
    }
    void odbc() { check(Engine::Postgres); }

private:
    static void addCases();
    void check(Engine engine);
    std::unique_ptr<Catalogue> open(const Settings& settings);

    // Holds the Paradox tables and, for PostgreSQL, the odbc.ini that ODBCINI is repointed at.
    QTemporaryDir m_folder;
    // The connection string createFirebird returned, kept so cleanupTestCase can drop that
    // database. It is empty when no server was configured.
    QString m_firebird;
    std::unique_ptr<Catalogue> m_catalogues[3];
};

// The Paradox catalogue is always built. Firebird and PostgreSQL are built only when their
// environment variables are set, and a failure there fails the whole run rather than skipping.
void TestHostileSearch::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QString paradox = m_folder.filePath(QStringLiteral("paradox"));
    QVERIFY(QDir().mkpath(paradox));
    HostileSearchCatalogue::writeParadox(paradox);
    // Tipo Standard, with Caminho set to the folder just written.
    m_catalogues[int(Engine::Paradox)] = open({QStringLiteral("Standard"), {}, {}, {}, paradox});
    QVERIFY(m_catalogues[int(Engine::Paradox)]);

    if (qEnvironmentVariableIsSet("TARIFEX_FB_SERVER")) {
        m_firebird = HostileSearchCatalogue::createFirebird();
        QVERIFY(!m_firebird.isEmpty());
        m_catalogues[int(Engine::Firebird)] =
            open({QStringLiteral("Interbase"), {}, {}, {}, m_firebird});
        QVERIFY(m_catalogues[int(Engine::Firebird)]);
    }
    if (qEnvironmentVariableIsSet("TARIFEX_ODBC_DSN") &&
        qEnvironmentVariableIsSet("TARIFEX_ODBC_SA_PASSWORD")) {
        const QString dataSource = HostileSearchCatalogue::createPostgres(m_folder.path());
        QVERIFY(!dataSource.isEmpty());
        // The fourth field carries the sa password and the last the data source createPostgres
        // added. By this point ODBCINI already points at the odbc.ini naming that data source.
        m_catalogues[int(Engine::Postgres)] =
            open({QStringLiteral("MSSQL"),
                  QStringLiteral("Sim"),
                  {},
                  qEnvironmentVariable("TARIFEX_ODBC_SA_PASSWORD"),
                  dataSource});
        QVERIFY(m_catalogues[int(Engine::Postgres)]);
    }
}

// The catalogues are released first, so their connections close before the databases under them
// are dropped. dropFirebird does nothing for an empty string.
void TestHostileSearch::cleanupTestCase()
{
    for (auto& catalogue : m_catalogues)
        catalogue.reset();
    HostileSearchCatalogue::dropFirebird(m_firebird);
    if (qEnvironmentVariableIsSet("TARIFEX_ODBC_DSN"))
        HostileSearchCatalogue::dropPostgres();
}

// Any Exception raised while opening is logged with its class and message and turned into nullptr,
// which the caller's QVERIFY then reports.
std::unique_ptr<Catalogue> TestHostileSearch::open(const Settings& settings)
{
    auto catalogue = std::make_unique<Catalogue>(Session::defaultSession());
    try {
        setDesignValues(catalogue->database1());
        buildConnection(catalogue->database1(), settings);
        catalogue->openDataSets();
    } catch (const Exception& e) {
        qWarning("%s: %s", e.className(), qPrintable(e.message()));
        return nullptr;
    }
    return catalogue;
}

void TestHostileSearch::addCases()
{
    QTest::addColumn<SearchMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // PostgreSQL's LIKE takes a backslash as its escape character; Paradox and Firebird have none.
    QTest::addColumn<QStringList>("foundWhereBackslashEscapes");
    // The error Firebird refuses the text with, if any: it carries text as Windows-1252 and
    // refuses what that code page cannot hold, and it cannot compare a primary key with a text
    // longer than its index keys.
    QTest::addColumn<QString>("firebirdRefusal");

    const QStringList none;
    const QStringList all = allActive();
    // Closes the quote and adds conditions. If it escaped its literal, Inativo = 'T' would bring
    // H99 in and the trailing LIKE would match everything.
    const QString breakOut = QStringLiteral("' OR Inativo = 'T' OR Descricao LIKE '");
    const QString outside = QStringLiteral("Cannot transliterate character between character sets");
    // withEscape defaults to found, so only rows that pass it expect something different on
    // PostgreSQL.
    auto row = [](const char* name, SearchMode mode, const QString& text, const QStringList& found,
                  std::optional<QStringList> withEscape = std::nullopt,
                  const QString& firebirdRefusal = QString()) {
        QTest::newRow(name) << mode << text << found << withEscape.value_or(found)
                            << firebirdRefusal;
    };
    using M = SearchMode;

    row("description: quote", M::Description, "D'ALVA", {"H01"});
    row("description: lone quote", M::Description, "'", {"H01"});
    // Matches only a text holding two adjacent quotes. H01 has just one, so nothing is found.
    row("description: two quotes", M::Description, "''", none);
    row("description: double quotes", M::Description, "\"COURO\"", {"H09"});
    row("description: quote breaking out", M::Description, breakOut, none);
    row("description: second statement", M::Description, "'; DELETE FROM Cad_Produtos; --", none);
    row("description: comment", M::Description, "%' --", none);
    row("description: backslash and quote", M::Description, "\\" + breakOut, none);
    row("description: percent", M::Description, "50%", {"H02"});
    // In description mode % and _ act as wildcards: a lone % or _ matches every active product.
    // Ten thousand underscores need that many characters, so no description matches them.
    row("description: percent alone", M::Description, "%", all);
    row("description: underscore", M::Description, "ROSA_CLARO", {"H04"});
    row("description: underscore alone", M::Description, "_", all);
    row("description: question mark", M::Description, "?", {"H06"});
    // On PostgreSQL each backslash escapes the next character of the pattern, so the literal path
    // is lost and H03 is no longer found.
    row("description: backslashes", M::Description, "C:\\LOJA\\", {"H03"}, none);
    row("description: ODBC escape", M::Description, "{fn USER()}", none);
    row("description: SQL word", M::Description, "UNION", {"H08"});
    row("description: tab", M::Description, "\t", {"H05"});
    row("description: tab inside", M::Description, "MEIA\tSOQUETE", {"H05"});
    row("description: line break", M::Description, "D'ALVA\nORDER BY Produto", none);
    row("description: control characters", M::Description, "\x01\x1b\x7f\r\n", none);
    row("description: euro sign", M::Description, QStringLiteral("10\u20ac"), {"H07"});
    row("description: 10,000 characters", M::Description, QString(10000, u'A'), none);
    row("description: 10,000 quotes", M::Description, QString(10000, u'\''), none);
    row("description: 10,000 percent signs", M::Description, QString(10000, u'%'), all);
    row("description: 10,000 underscores", M::Description, QString(10000, u'_'), none);
    // "?" would stand in for it and find the product with a question mark.
    row("description: outside Windows-1252", M::Description, QStringLiteral("BONE \u0151 AZUL"),
        none, std::nullopt, outside);
    row("description: CJK", M::Description, QStringLiteral("\u4e2d"), none, std::nullopt, outside);
    row("description: outside the BMP", M::Description, QStringLiteral("\U0001F600"), none,
        std::nullopt, outside);

    // Code mode compares the whole code, so the quote and the backslash both find exactly the
    // product that holds them.
    row("code: quote", M::Code, "X'1", {"X'1"});
    row("code: backslash", M::Code, "X\\1", {"X\\1"});
    // The percent sign is literal here: no code is H0%, whereas a wildcard would have matched H01
    // to H09.
    row("code: percent is literal", M::Code, "H0%", none);
    row("code: underscore is literal", M::Code, "H0_", none);
    row("code: quote breaking out", M::Code, "' OR Inativo = 'T' OR Produto = '", none);
    row("code: backslash and quote", M::Code, "\\' OR Inativo = 'T' OR Produto = '", none);
    // Firebird refuses a key this long, while the other engines simply find no product.
    row("code: 10,000 characters", M::Code, QString(10000, u'H'), none, std::nullopt,
        QStringLiteral("key size exceeds implementation restriction"));
    row("code: outside Windows-1252", M::Code, QStringLiteral("H0\u0151"), none, std::nullopt,
        outside);

    // H99's reference also starts with REF', but H99 is inactive, so only H01 may come back.
    row("reference: quote", M::Reference, "REF'", {"H01"});
    row("reference: percent", M::Reference, "REF%02", {"H02"});
    // Escaped, the last percent sign of '%REF\%' is literal, and no reference ends in one.
    row("reference: backslash", M::Reference, "REF\\", {"H03"}, none);
    row("reference: double quote", M::Reference, "REF\"", {"H09"});
    row("reference: euro sign", M::Reference, QStringLiteral("REF\u20ac"), {"H07"});
    // H05's reference holds a space, not a tab, so the tab finds nothing.
    row("reference: tab", M::Reference, "REF\t", none);
    row("reference: 10,000 quotes", M::Reference, QString(10000, u'\''), none);
    row("reference: outside Windows-1252", M::Reference, QStringLiteral("REF\u0151"), none,
        std::nullopt, outside);
}

void TestHostileSearch::check(Engine engine)
{
    QFETCH(SearchMode, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(QStringList, foundWhereBackslashEscapes);
    QFETCH(QString, firebirdRefusal);

    Catalogue* catalogue = m_catalogues[int(engine)].get();
    // Only Firebird has refusals; every other engine must accept every text.
    const QString refusal = engine == Engine::Firebird ? firebirdRefusal : QString();
    Query& qProdutos = catalogue->qProdutos();
    try {
        // If the search returns where a refusal was expected, the test fails with that expected
        // error.
        catalogue->search(mode, text);
        QVERIFY2(refusal.isEmpty(),
                 qPrintable(QLatin1String("expected the engine's error: ") + refusal));
        // PostgreSQL is checked against the backslash-escaping list, the other engines against
        // found.
        QCOMPARE(foundCodes(qProdutos),
                 engine == Engine::Postgres ? foundWhereBackslashEscapes : found);
        // The query still reads one table: a product found can have its photo changed.
        if (!qProdutos.isEmpty()) {
            qProdutos.edit();
            qProdutos.cancel();
        }
    } catch (const Exception& e) {
        // Passes only for an EDBEngineError whose message holds the expected refusal. Any other
        // exception, or an engine error where none was expected, fails with its class and message.
        const bool engineError = dynamic_cast<const EDBEngineError*>(&e) != nullptr;
        QVERIFY2(engineError && !refusal.isEmpty() && e.message().contains(refusal),
                 qPrintable(QLatin1String(e.className()) + QLatin1String(": ") + e.message()));
    }
    // Nothing but the search ran, and the connection still works after a refusal.
    catalogue->reset(mode);
    // Every active product and nothing else, whether the search succeeded or was refused.
    QCOMPARE(foundCodes(qProdutos), allActive());
}

QTEST_GUILESS_MAIN(TestHostileSearch)
#include "tst_hostilesearch.moc"
