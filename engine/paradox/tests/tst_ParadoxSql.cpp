// SQL over Paradox tables: the catalogue's queries, the text rules of LIKE, ORDER BY and '=',
// column kinds, passwords, errors, change detection, and tables opened by index fields.
#include "EDBEngineError.h"
#include "ParadoxDriver.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestPasswords.h"
#include "ParadoxTestValues.h"
#include "ParadoxTestWriter.h"
#include "ParadoxTextFold.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <utime.h>

using namespace tfx;
using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

// Groups the movements that are not cancelled by product and sums their quantities. With
// movements(), "001" gives 10 + (-3) = 7, because its 100 is marked 'T' and left out. "002" gives
// 5 + 1.5 = 6.5. The test expectations show the groups coming out as "001", "002", "003", "ABC",
// "abc".
const QString stockSql = QStringLiteral("SELECT Produto, SUM(Quantidade) Estoque\nFROM Estoque\n"
                                        "WHERE Cancelado = 'F'\nGROUP BY Produto");

// The filter is pasted on its own line between the fixed Inativo = 'F' condition and the order
// clause. It must therefore begin with AND, or be empty, for the statement to parse. The default
// order is by Descricao.
QString productQuery(const QString& filter,
                     const QString& order = QStringLiteral("ORDER BY Descricao"))
{
    return QStringLiteral("SELECT Produto, Descricao, Aplicacao, Preco_Tabela, Grosso, "
                          "Referencia, Unidade, Foto\nFROM Cad_Produtos\nWHERE Inativo = 'F'\n") +
           filter + QLatin1Char('\n') + order;
}

// Reads the cursor until next() returns false and formats each row with showRow. The cursor is
// used up afterwards, so each comparison needs a fresh query.
QStringList rowsOf(Cursor& cursor)
{
    QStringList out;
    QVariantList row;
    while (cursor.next(row))
        out << showRow(row);
    return out;
}

// QList::value returns a default QVariant for an index past the row's end, so a bad index yields
// that value instead of failing.
QStringList column(Cursor& cursor, int index)
{
    QStringList out;
    QVariantList row;
    while (cursor.next(row))
        out << show(row.value(index));
    return out;
}

// Eight products, of which only "005" is inactive, so every active search sees at most seven rows.
// The Inativo column is either a one-letter Alpha holding "T"/"F" or a Logical field. This lets
// the same data test both comparisons with 'F'. "ABC"/"abc" and "ÁGUA"/"agua" differ only by case
// or accent, for the collation and equality rows. "002", "ABC", "abc" and "007" have a NULL
// Referencia.
TestTable products(bool logicalInativo)
{
    TestTable t;
    t.fields = {
        {"Produto", PxType::Alpha, 15},
        {"Descricao", PxType::Alpha, 80},
        {"Aplicacao", PxType::Alpha, 255},
        {"Preco_Tabela", PxType::Money, 0},
        {"Grosso", PxType::Money, 0},
        {"Referencia", PxType::Alpha, 50},
        {"Unidade", PxType::Alpha, 10},
        {"Foto", PxType::Alpha, 255},
        {"Inativo", logicalInativo ? PxType::Logical : PxType::Alpha, logicalInativo ? 0 : 1}};
    // Gives the flag in the form the chosen field kind stores: a bool for Logical, a one-letter
    // string for Alpha.
    auto inactive = [&](bool v) -> QVariant {
        return logicalInativo ? QVariant(v)
                              : QVariant(v ? QStringLiteral("T") : QStringLiteral("F"));
    };
    t.rows = {
        {"001", "CAMISA POLO", "adulto", 50.0, 45.0, "REF-1", "UN", "C:\\fotos\\1.jpg",
         inactive(false)},
        {"002", "CALÇA JEANS", QVariant(), 120.0, 100.0, QVariant(), "UN", QVariant(),
         inactive(false)},
        {"003", "BLUSA AÇÃO", "", 30.5, QVariant(), "REF-3", "PC", QVariant(), inactive(false)},
        {"004", "CAMISA 50% D'ALVA", "", 80.0, 70.0, "REF-4", "UN", QVariant(), inactive(false)},
        {"005", "camisa velha", "", 10.0, 9.0, "REF-5", "UN", QVariant(), inactive(true)},
        {"ABC", "ÁGUA", "", 1.0, 1.0, QVariant(), "LT", QVariant(), inactive(false)},
        {"abc", "agua", "", 2.0, 2.0, QVariant(), "LT", QVariant(), inactive(false)},
        {"007", "50 X D'ALVA", "", 5.0, 5.0, QVariant(), "UN", QVariant(), inactive(false)},
    };
    return t;
}

// Eight movements. The single 'T' row (100 for "001") is the one the stock query must leave out.
TestTable movements()
{
    TestTable t;
    t.fields = {{"Produto", PxType::Alpha, 15},
                {"Quantidade", PxType::Number, 0},
                {"Cancelado", PxType::Alpha, 1}};
    t.rows = {{"002", 5.0, "F"},  {"001", 10.0, "F"}, {"001", -3.0, "F"}, {"001", 100.0, "T"},
              {"003", -4.0, "F"}, {"002", 1.5, "F"},  {"ABC", 1.0, "F"},  {"abc", 2.0, "F"}};
    return t;
}

// Rows are stored in (Inicio, Final) order when the table has key fields, and reversed when it has
// none. Without an index that honours those fields, reading the file in its own order would give
// third, second, first.
TestTable priceTable(int keyFields)
{
    TestTable t;
    t.keyFields = keyFields;
    t.fields = {{"Inicio", PxType::Timestamp, 0},
                {"Final", PxType::Timestamp, 0},
                {"Titulo1", PxType::Alpha, 30},
                {"Percentual1", PxType::Number, 0}};
    // The three instants are ordered a < b < c, so "first" (a,b) sorts before "second" (a,c) on
    // Final, and both sort before "third" (b,c) on Inicio.
    const QDateTime a(QDate(2019, 1, 1), QTime(0, 0)), b(QDate(2020, 1, 1), QTime(0, 0));
    const QDateTime c(QDate(2021, 1, 1), QTime(0, 0));
    if (keyFields)
        t.rows = {{a, b, "first", 10.0}, {a, c, "second", 20.0}, {b, c, "third", QVariant()}};
    else
        t.rows = {{b, c, "third", QVariant()}, {a, c, "second", 20.0}, {a, b, "first", 10.0}};
    return t;
}

} // namespace

// QtTest calls each slot in declaration order. A slot with a matching _data slot runs once per row
// added there, with init() before every run.
class TestParadoxSql : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stockQuery_data();
    void stockQuery();
    void productSearch_data();
    void productSearch();
    void productColumns();
    void equalityIsExact_data();
    void equalityIsExact();
    void logicalComparesWithTF();
    void orderByPutsAccentsBesideBaseLetters();
    void orderAndGroupOverFixture_data();
    void orderAndGroupOverFixture();
    void everyFieldKind();
    void likeWithEscape();
    void tableNamesIgnoreCase();
    void errors_data();
    void errors();
    void missingFolderFailsOnlyWhenUsed();
    void passwords_data();
    void passwords();
    void changesAreSeen();
    void changedTableReadsAsAFreshOne_data();
    void changedTableReadsAsAFreshOne();
    void rowsArriveAsFetched();
    void closedStreamGoesOn_data();
    void closedStreamGoesOn();
    void restructuredTableIsDeclaredAgain();
    void tableByIndexFields_data();
    void tableByIndexFields();
    void damagedTableInQuery();
    void readAhead_data();
    void readAhead();

private:
    // A new directory for each run. When init() replaces it, the previous QTemporaryDir is
    // destroyed and, by default, removes its files, so no test sees another's tables.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Rebuilds both base tables before every test function and data row. Tests that rewrite Estoque or
// Cad_Produtos therefore never affect the next one.
void TestParadoxSql::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    writeTable(m_dir->path(), "Cad_Produtos", products(false));
    writeTable(m_dir->path(), "Estoque", movements());
}

// Runs the stock query with quantities stored as Number (floating) and as Long (integer).
void TestParadoxSql::stockQuery_data()
{
    QTest::addColumn<bool>("integerQuantities");
    QTest::newRow("Number") << false;
    QTest::newRow("Long") << true;
}

void TestParadoxSql::stockQuery()
{
    QFETCH(bool, integerQuantities);
    // For the Long variant every quantity is truncated to qint64, and the 1.5 row is dropped so
    // that no value changes. "002" then sums to 5 alone.
    if (integerQuantities) {
        TestTable t = movements();
        t.fields[1].type = PxType::Long;
        for (auto& row : t.rows)
            row[1] = qint64(row[1].toDouble());
        t.rows.removeAt(5); // 1.5 has no integer form
        writeTable(m_dir->path(), "Estoque", t);
    }
    TestPasswords passwords;
    // The last argument of connect decides how BCD fields are reported (see everyFieldKind). No
    // test here depends on it being false.
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    auto cursor = c->query(stockSql);
    QCOMPARE(cursor->columns().size(), 2);
    QCOMPARE(cursor->columns()[0].name, QStringLiteral("Produto"));
    QCOMPARE(cursor->columns()[0].type, FieldType::String);
    QCOMPARE(cursor->columns()[0].size, 15);
    QCOMPARE(cursor->columns()[1].name, QStringLiteral("Estoque"));
    // SUM keeps the kind of its input: integer over Long, floating over Number.
    QCOMPARE(cursor->columns()[1].type, integerQuantities ? FieldType::Integer : FieldType::Float);
    const QStringList rows = rowsOf(*cursor);
    if (integerQuantities)
        QCOMPARE(rows, (QStringList{R"("001"|7)", R"("002"|5)", R"("003"|-4)", R"("ABC"|1)",
                                    R"("abc"|2)"}));
    else
        QCOMPARE(rows, (QStringList{R"("001"|7)", R"("002"|6.5)", R"("003"|-4)", R"("ABC"|1)",
                                    R"("abc"|2)"}));
}

// Each row pairs a filter appended to the product query with the codes expected in Descricao
// order. The "reset" order: "50 X D'ALVA" (digits first), "agua", "ÁGUA", "BLUSA AÇÃO", "CALÇA
// JEANS", "CAMISA 50% D'ALVA", "CAMISA POLO".
void TestParadoxSql::productSearch_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("codes");
    // "agua" before "ÁGUA": equal but for accents and case, then ordered by their bytes.
    QTest::newRow("reset") << "  AND 1 = 1"
                           << QStringList{R"("007")", R"("abc")", R"("ABC")", R"("003")",
                                          R"("002")", R"("004")", R"("001")"};
    // The doubled quote is one quote in the literal, while the % after 50 stays a wildcard. "50 X
    // D'ALVA" therefore matches as well as "CAMISA 50% D'ALVA".
    QTest::newRow("quote doubled")
        << "AND Descricao LIKE '%50% D''ALVA%'" << QStringList{R"("007")", R"("004")"};
    // LIKE ignores case, so "CAMISA" matches. The lower-case "camisa velha" would match too but is
    // inactive.
    QTest::newRow("case") << "AND Descricao LIKE '%camisa%'" << QStringList{R"("004")", R"("001")"};
    // LIKE also ignores accents: "acao" finds "AÇÃO".
    QTest::newRow("accents") << "AND Descricao LIKE '%acao%'" << QStringList{R"("003")"};
    // The underscore stands for exactly one character, here the "Ç" of "CALÇA".
    QTest::newRow("underscore") << "AND Descricao LIKE '%CAL_A%'" << QStringList{R"("002")"};
    // '%%' matches every non-empty description, so all seven active products come back in the
    // usual order.
    QTest::newRow("empty search") << "AND Descricao LIKE '%%'"
                                  << QStringList{R"("007")", R"("abc")", R"("ABC")", R"("003")",
                                                 R"("002")", R"("004")", R"("001")"};
    // The LIKE drops the four products whose Referencia is NULL ("002", "ABC", "abc", "007").
    // "003", "004" and "001" remain, in Descricao order.
    QTest::newRow("reference drops NULL")
        << "AND Referencia LIKE '%%'" << QStringList{R"("003")", R"("004")", R"("001")"};
    // Unlike LIKE, '=' keeps case: 'abc' does not find "ABC".
    QTest::newRow("code exact") << "AND Produto = 'abc'" << QStringList{R"("abc")"};
    // An empty literal matches no stored code.
    QTest::newRow("empty code") << "AND Produto = ''" << QStringList{};
    // Narrowed by the code first, then by the flag.
    QTest::newRow("code of an inactive product") << "AND Produto = '005'" << QStringList{};
}

// The second query uses the same connection, so both the first computation and the kept result
// must give the same codes.
void TestParadoxSql::productSearch()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, codes);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    auto cursor = c->query(productQuery(filter));
    QCOMPARE(column(*cursor, 0), codes);
    // The same again, now answered from the kept result.
    auto again = c->query(productQuery(filter));
    QCOMPARE(column(*again, 0), codes);
}

// Alpha columns report their declared length as size, and Money columns report Currency with size
// 0. Inativo is not selected, so eight columns come back. Money values print without trailing
// zeros (50.0 shows as 50).
void TestParadoxSql::productColumns()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    auto cursor = c->query(productQuery("AND Produto = '001'"));
    const QList<Column>& cols = cursor->columns();
    QStringList shown;
    for (const Column& col : cols)
        shown << col.name + QLatin1Char(':') + fieldTypeName(col.type) + QLatin1Char(':') +
                     QString::number(col.size);
    QCOMPARE(shown, (QStringList{"Produto:String:15", "Descricao:String:80", "Aplicacao:String:255",
                                 "Preco_Tabela:Currency:0", "Grosso:Currency:0",
                                 "Referencia:String:50", "Unidade:String:10", "Foto:String:255"}));
    QCOMPARE(rowsOf(*cursor),
             QStringList{R"("001"|"CAMISA POLO"|"adulto"|50|45|"REF-1"|"UN"|"C:\fotos\1.jpg")"});
}

// Each WHERE clause is checked against the codes it returns, listed in binary order.
void TestParadoxSql::equalityIsExact_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("= exact case") << "Produto = 'abc'" << QStringList{R"("abc")"};
    QTest::newRow("= upper") << "Produto = 'ABC'" << QStringList{R"("ABC")"};
    // Equality ignores neither accents nor case, so only "agua" matches, not "ÁGUA".
    QTest::newRow("= accents") << "Descricao = 'agua'" << QStringList{R"("abc")"};
    // A number never equals the text codes. 001 is read as the number 1, so it does not find "001"
    // either.
    QTest::newRow("= number literal") << "Produto = 1" << QStringList{};
    QTest::newRow("= number text") << "Produto = 001" << QStringList{};
    QTest::newRow("IN") << "Produto IN ('abc', '002')" << QStringList{R"("002")", R"("abc")"};
    // The range uses the case-folding text order: both "ABC" and "abc" lie between 'AB' and 'ABD'.
    // A binary comparison would put "abc" above 'ABD'.
    QTest::newRow("> collation") << "Produto > 'AB' AND Produto < 'ABD'"
                                 << QStringList{R"("ABC")", R"("abc")"};
    QTest::newRow("= NOCASE") << "Produto = 'abc' COLLATE NOCASE"
                              << QStringList{R"("ABC")", R"("abc")"};
    // Comparing with NULL yields no rows. IS NULL is the way to find the four NULL references.
    QTest::newRow("= NULL") << "Referencia = NULL" << QStringList{};
    QTest::newRow("IS NULL") << "Referencia IS NULL"
                             << QStringList{R"("002")", R"("007")", R"("ABC")", R"("abc")"};
}

void TestParadoxSql::equalityIsExact()
{
    QFETCH(QString, where);
    QFETCH(QStringList, codes);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // The binary ORDER BY fixes the row order whatever text collation the engine applies by
    // default, so only the WHERE clause is under test.
    auto cursor = c->query("SELECT Produto FROM Cad_Produtos WHERE " + where +
                           " ORDER BY Produto COLLATE BINARY");
    QCOMPARE(column(*cursor, 0), codes);
}

void TestParadoxSql::logicalComparesWithTF()
{
    // The same products with a Logical Inativo. The product query still filters with Inativo =
    // 'F', so 'T' and 'F' must map onto true and false.
    writeTable(m_dir->path(), "Cad_Produtos", products(true));
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // Seven of the eight rows are active, as with the Alpha flag.
    auto active = c->query(productQuery("AND 1 = 1"));
    QCOMPARE(column(*active, 0).size(), 7);
    auto inactive = c->query("SELECT Produto, Inativo FROM Cad_Produtos WHERE Inativo = 'T'");
    QCOMPARE(inactive->columns()[1].type, FieldType::Boolean);
    QCOMPARE(rowsOf(*inactive), QStringList{R"("005"|true)"});
    // Only the upper-case letters map to the logical values, so 'f' matches nothing.
    auto lower = c->query("SELECT Produto FROM Cad_Produtos WHERE Inativo = 'f'");
    QCOMPARE(column(*lower, 0), QStringList{});
    // Only "005" is true, so the count of rows not equal to 'F' is 1.
    auto notF = c->query("SELECT COUNT(*) FROM Cad_Produtos WHERE Inativo <> 'F'");
    QCOMPARE(column(*notF, 0), QStringList{"1"});
    QCOMPARE(column(*c->query(productQuery("AND Produto = '005'")), 0), QStringList{});
    QCOMPARE(column(*c->query(productQuery("AND Produto = '001'")), 0), QStringList{R"("001")"});
}

// Twelve words chosen so that accented, upper- and lower-case forms of the same letters sit next
// to each other, plus one NULL.
void TestParadoxSql::orderByPutsAccentsBesideBaseLetters()
{
    TestTable t;
    t.fields = {{"Nome", PxType::Alpha, 20}};
    for (const char* w : {"Zebra", "ábaco", "abacate", "Ábaco", "Éter", "ervilha", "Maçã", "maca",
                          "macaco", "ñu", "nu", "Oca"})
        t.rows << QVariantList{QString::fromUtf8(w)};
    // The NULL row must sort before every text ascending and after every text descending.
    t.rows << QVariantList{QVariant()};
    writeTable(m_dir->path(), "Nomes", t);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // Accents and case are ignored first, so "ervilha" precedes "Éter" because r < t. Words equal
    // after folding are ordered by their UTF-8 bytes: "Ábaco" before "ábaco", "Maçã" before "maca"
    // (M below m), and "nu" before "ñu".
    const QStringList expected{"NULL",     "\"abacate\"", "\"Ábaco\"", "\"ábaco\"",  "\"ervilha\"",
                               "\"Éter\"", "\"Maçã\"",    "\"maca\"",  "\"macaco\"", "\"nu\"",
                               "\"ñu\"",   "\"Oca\"",     "\"Zebra\""};
    auto asc = c->query("SELECT Nome FROM Nomes ORDER BY Nome");
    QCOMPARE(column(*asc, 0), expected);
    // Descending is the exact reverse of the ascending order, NULL included.
    QStringList reversed(expected.rbegin(), expected.rend());
    auto desc = c->query("SELECT Nome FROM Nomes ORDER BY Nome DESC");
    QCOMPARE(column(*desc, 0), reversed);
    // Through SQLite's own sorter (an expression ordered with our collation) the same order.
    auto sorted = c->query("SELECT Nome FROM Nomes ORDER BY Nome || '' COLLATE PXTEXT");
    QCOMPARE(column(*sorted, 0), expected);
}

// Each row gives a statement over the AREACODES fixture and the number of result rows expected
// from it. The fixture holds 370 rows over 66 states.
void TestParadoxSql::orderAndGroupOverFixture_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("group") << "SELECT State, COUNT(*) FROM AREACODES GROUP BY State" << 66;
    QTest::newRow("group desc") << "SELECT State, COUNT(*) FROM AREACODES GROUP BY State "
                                   "ORDER BY State DESC"
                                << 66;
    QTest::newRow("order") << "SELECT State, AC FROM AREACODES ORDER BY State" << 370;
    QTest::newRow("where and order") << "SELECT State, AC FROM AREACODES WHERE State = 'CA' "
                                        "ORDER BY AC DESC"
                                     << 38;
    QTest::newRow("join") << "SELECT a.State, COUNT(*) FROM AREACODES a JOIN AREACODES b "
                             "ON a.AC = b.AC GROUP BY a.State ORDER BY 2 DESC, 1"
                          << 66;
}

void TestParadoxSql::orderAndGroupOverFixture()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    // A Paradox file copied in as is, not built by the test writer.
    QVERIFY(QFile::copy(fixturePath("db/AREACODES.DB"), m_dir->filePath("AREACODES.DB")));
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    auto cursor = c->query(sql);
    QVariantList row;
    QStringList firsts;
    qint64 total = 0;
    while (cursor->next(row)) {
        firsts << row[0].toString();
        // COUNT(*) comes back as LongLong and is summed. For plain order queries each row counts
        // as 1.
        total += row[1].typeId() == QMetaType::LongLong ? row[1].toLongLong() : 1;
    }
    QCOMPARE(firsts.size(), rows);
    const bool descending = sql.contains("DESC");
    // The join is ordered by its count first, so its states are not in text order and are not
    // checked.
    if (!sql.contains("2 DESC")) {
        for (int i = 1; i < firsts.size(); ++i) {
            // Consecutive first values must agree with compareText, the text order the engine's
            // ORDER BY and GROUP BY are expected to follow.
            const int cmp = compareText(firsts[i - 1].toStdString(), firsts[i].toStdString());
            QVERIFY2(descending ? cmp >= 0 : cmp <= 0, qPrintable(firsts[i - 1] + " " + firsts[i]));
        }
    }
    // The group counts must add up to all 370 rows. The self-join is excluded because it
    // multiplies the counts.
    if (sql.contains("GROUP BY") && !sql.contains("JOIN"))
        QCOMPARE(total, 370);
}

// One field of every Paradox kind, written and read back through SQL and through table().
void TestParadoxSql::everyFieldKind()
{
    TestTable t;
    t.fields = {
        {"A", PxType::Alpha, 10},     {"D", PxType::Date, 0},     {"S", PxType::Short, 0},
        {"I", PxType::Long, 0},       {"M", PxType::Money, 0},    {"N", PxType::Number, 0},
        {"L", PxType::Logical, 0},    {"Memo", PxType::Memo, 15}, {"Blob", PxType::Blob, 12},
        {"G", PxType::Graphic, 12},   {"T", PxType::Time, 0},     {"TS", PxType::Timestamp, 0},
        {"Auto", PxType::AutoInc, 0}, {"Bcd", PxType::BCD, 2},    {"Y", PxType::Bytes, 3}};
    // The first row uses edge values: 29 February in a leap year, 70000 beyond the 16-bit range, a
    // 40-character memo longer than its declared size 15, times with milliseconds, and bytes that
    // begin with zero. The second row is NULL in every field except AutoInc, which always carries
    // a number (2).
    t.rows = {
        {"ação", QDate(2020, 2, 29), -5, 70000, 12.5, -0.25, true, QString(40, QLatin1Char('m')),
         QByteArray("\x01\x02", 2), QByteArray(30, 'g'), QTime(23, 59, 59, 999),
         QDateTime(QDate(1999, 12, 31), QTime(23, 0)), 1, 3.14, QByteArray("\x00\x01\x02", 3)},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 2, QVariant(), QVariant()}};
    writeTable(m_dir->path(), "Tipos", t);
    // With the flag false BCD fields are reported as Float, with it true as BCD. The value 3.14
    // prints the same either way.
    for (bool bcd : {false, true}) {
        TestPasswords passwords;
        auto c = tfx::paradox::connect(m_dir->path(), passwords, bcd);
        auto cursor = c->query("SELECT * FROM Tipos");
        QStringList kinds;
        for (const Column& col : cursor->columns())
            kinds << fieldTypeName(col.type);
        QCOMPARE(kinds, (QStringList{"String", "Date", "SmallInt", "Integer", "Currency", "Float",
                                     "Boolean", "Memo", "Blob", "Graphic", "Time", "DateTime",
                                     "AutoInc", bcd ? "BCD" : "Float", "Bytes"}));
        // Binary kinds print as 0x plus hex, and timestamps print as ISO text with milliseconds.
        QCOMPARE(rowsOf(*cursor),
                 (QStringList{"\"ação\"|2020-02-29|-5|70000|12.5|-0.25|true|\"" +
                                  QString(40, QLatin1Char('m')) + "\"|0x0102|0x" +
                                  QString::fromLatin1(QByteArray(30, 'g').toHex()) +
                                  "|23:59:59.999|1999-12-31T23:00:00.000|1|3.14|0x000102",
                              "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|2|"
                              "NULL|NULL"}));
        // The same values through table().
        auto whole = c->table("Tipos", {});
        QVariantList row;
        QVERIFY(whole->next(row));
        QCOMPARE(show(row[1]), QStringLiteral("2020-02-29"));
        QCOMPARE(show(row[6]), QStringLiteral("true"));
        QCOMPARE(show(row[11]), QStringLiteral("1999-12-31T23:00:00.000"));
    }
}

void TestParadoxSql::likeWithEscape()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // The '!' escape makes the middle % literal, so only "CAMISA 50% D'ALVA" matches. "50 X
    // D'ALVA" has no percent sign after 50.
    auto cursor = c->query("SELECT Produto FROM Cad_Produtos WHERE Descricao LIKE '%50!%%' "
                           "ESCAPE '!'");
    QCOMPARE(column(*cursor, 0), QStringList{R"("004")"});
    // An ESCAPE clause with two characters is rejected as an engine error.
    QVERIFY_THROWS_EXCEPTION(EDBEngineError,
                             c->query("SELECT 1 FROM Cad_Produtos WHERE Descricao LIKE 'a' "
                                      "ESCAPE 'ab'"));
    // Of the eight Aplicacao values only "adulto" is neither NULL nor empty, so LIKE '%' counts 1.
    auto nulls = c->query("SELECT COUNT(*) FROM Cad_Produtos WHERE Aplicacao LIKE '%'");
    QCOMPARE(column(*nulls, 0), QStringList{"1"}); // NULL and '' are the same in Paradox
}

void TestParadoxSql::tableNamesIgnoreCase()
{
    // The file name now differs in case from every spelling used below, on file systems that keep
    // case.
    QVERIFY(QFile::rename(m_dir->filePath("Estoque.DB"), m_dir->filePath("ESTOQUE.db")));
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // The stock query, a lower-case name and a quoted name with its extension must all reach the
    // renamed file. All eight movements are counted.
    QCOMPARE(column(*c->query(stockSql), 0).size(), 5);
    QCOMPARE(column(*c->query("SELECT COUNT(*) FROM estoque"), 0), QStringList{"8"});
    QCOMPARE(column(*c->query("SELECT COUNT(*) FROM \"Estoque.db\""), 0), QStringList{"8"});
}

// Each row gives a statement and the exact error message it must raise. %1 stands for the
// directory in native form.
void TestParadoxSql::errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing table") << "SELECT * FROM Nada"
                                   << "Table does not exist.\nFile: %1/Nada.DB";
    QTest::newRow("syntax") << "SELECT * FORM Estoque"
                            << "near \"FORM\": syntax error";
    QTest::newRow("missing column") << "SELECT Nada FROM Estoque"
                                    << "no such column: Nada";
    // Tables are read-only through SQL, so DELETE fails.
    QTest::newRow("write") << "DELETE FROM Estoque"
                           << "table Estoque may not be modified";
    QTest::newRow("empty") << ""
                           << "No SQL statement.";
}

void TestParadoxSql::errors()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    try {
        c->query(sql);
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        // arg() changes only the messages that contain %1; the others are compared as written.
        QCOMPARE(e.message(), message.arg(QDir::toNativeSeparators(m_dir->path())));
    }
}

// connect does not check the folder. Each use of a missing folder raises DirNoAccess, and the
// folder is looked up again on every use.
void TestParadoxSql::missingFolderFailsOnlyWhenUsed()
{
    TestPasswords passwords;
    const QString missing = m_dir->filePath("nowhere");
    auto c = tfx::paradox::connect(missing, passwords, false);
    // The query runs twice, so the second failure must carry the same code and message as the
    // first.
    for (int i = 0; i < 2; ++i) {
        try {
            c->query(stockSql);
            QFAIL("no error");
        } catch (const EDBEngineError& e) {
            QCOMPARE(e.code(), dbierr::DirNoAccess);
            QCOMPARE(e.message(), "Directory not found.\nDirectory: " + missing);
        }
    }
    QVERIFY_THROWS_EXCEPTION(EDBEngineError, c->table("Estoque", {}));
    // Once the folder exists, the same connection works.
    QVERIFY(QDir().mkpath(missing));
    // The folder and table are created after the failures, and the same connection then reads
    // them.
    writeTable(missing, "Estoque", movements());
    QCOMPARE(column(*c->query(stockSql), 0).size(), 5);
}

// Registered passwords are tried without asking. Each request for a password takes the next
// answer, and a request with no answer left declines. The test checks whether the table opens and
// how many requests were made.
void TestParadoxSql::passwords_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("requests");
    QTest::newRow("registered") << QStringList{"outra", "segredo"} << QStringList{} << true << 0;
    QTest::newRow("asked once") << QStringList{"outra"} << QStringList{"segredo"} << true << 1;
    // The first answer "x" is wrong, so a second request follows and "segredo" opens the table.
    QTest::newRow("asked twice") << QStringList{} << QStringList{"x", "segredo"} << true << 2;
    QTest::newRow("declined") << QStringList{"outra"} << QStringList{} << false << 1;
    // A password that differs only by case does not open the table. With no answers the one
    // request declines.
    QTest::newRow("case matters") << QStringList{"SEGREDO"} << QStringList{} << false << 1;
}

void TestParadoxSql::passwords()
{
    QFETCH(QStringList, registered);
    QFETCH(QStringList, answers);
    QFETCH(bool, opens);
    QFETCH(int, requests);
    TestTable t = movements();
    t.password = "segredo";
    writeTable(m_dir->path(), "Estoque", t);
    TestPasswords passwords;
    passwords.registered = registered;
    passwords.answers = answers;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    try {
        // Reaching the sums means the password was accepted. The expected values are those of the
        // unprotected table.
        QCOMPARE(column(*c->query(stockSql), 1), (QStringList{"7", "6.5", "-4", "1", "2"}));
        QVERIFY(opens);
        // Accepted once per connection: no further requests.
        QCOMPARE(column(*c->table("Estoque", {}), 0).size(), 8);
    } catch (const EDBEngineError& e) {
        QVERIFY(!opens);
        QCOMPARE(e.code(), dbierr::InvalidPassword);
        QCOMPARE(e.message(), "Invalid password.\nFile: " +
                                  QDir::toNativeSeparators(m_dir->filePath("Estoque.DB")));
    }
    // Every request names the table without its extension.
    QCOMPARE(passwords.requests.size(), requests);
    for (const QString& name : passwords.requests)
        QCOMPARE(name, QStringLiteral("Estoque"));
}

// A cached table must be read again whenever the file changes, even when size and modification
// time stay the same.
void TestParadoxSql::changesAreSeen()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    QCOMPARE(column(*c->query(stockSql), 1), (QStringList{"7", "6.5", "-4", "1", "2"}));
    const QString path = m_dir->filePath("Estoque.DB");
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    // Same size, same modification time, one value changed and the header counter bumped:
    // what another program's in-place edit looks like.
    TestTable t = movements();
    // The first row is "002" 5, now 50, so "002" becomes 50 + 1.5 = 51.5.
    t.rows[0][1] = 50.0;
    t.changeCount1 += 1;
    writeTable(m_dir->path(), "Estoque", t);
    // The old access and modification times are put back on the rewritten file, so only its
    // contents and the header counter show the change.
    struct utimbuf times
    {
        before.st_atime, before.st_mtime
    };
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    QCOMPARE(column(*c->query(stockSql), 1), (QStringList{"7", "51.5", "-4", "1", "2"}));

    // A row added.
    t.rows << QVariantList{"009", 9.0, "F"};
    writeTable(m_dir->path(), "Estoque", t);
    QCOMPARE(column(*c->query(stockSql), 0).size(), 6);

    // The table removed.
    QVERIFY(QFile::remove(path));
    // Once the file is gone, the cached table is not used and the query fails.
    QVERIFY_THROWS_EXCEPTION(EDBEngineError, c->query(stockSql));
}

// Many small blocks, so that a change leaves most of them as they were.
TestTable manyMovements()
{
    // 300 rows at 7 per block fill 43 blocks. Products cycle through all eight names, because (i *
    // 7) % 8 visits every index once in eight steps. Quantities run from -4 to 8, and every
    // eleventh row is cancelled.
    TestTable t = movements();
    t.recordsPerBlock = 7;
    t.rows.clear();
    const QStringList products = {"001", "002", "AÇÃO", "acao", "Água", "B-1", "b-1", "ZZ"};
    for (int i = 0; i < 300; ++i) {
        t.rows << QVariantList{products[(i * 7) % products.size()], double(i % 13) - 4.0,
                               i % 11 == 0 ? "T" : "F"};
    }
    return t;
}

// Each row names one change to Estoque and how the table is built. The changed table must then
// read the same on the old connection as on a new one.
void TestParadoxSql::changedTableReadsAsAFreshOne_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sameValues"); // every text of the changed table was there before
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("large"); // over 4 MiB: its blocks are fingerprinted ahead
    // Only the stock query ran before the change: the fields it reads are all that is decoded,
    // until the other queries ask for more.
    QTest::addColumn<bool>("stockFieldsFirst");
    // The two small-table changes run on a plain and on an encrypted table.
    for (const QByteArray& password : {QByteArray(), QByteArray("segredo")}) {
        const QByteArray suffix = password.isEmpty() ? "" : ", encrypted";
        QTest::newRow("a quantity in a middle block" + suffix)
            << "quantity" << true << password << false << false;
        QTest::newRow("a product nobody had" + suffix)
            << "new product" << false << password << false << false;
    }
    QTest::newRow("a movement cancelled") << "cancel" << true << QByteArray() << false << false;
    QTest::newRow("rows added") << "append" << false << QByteArray() << false << false;
    QTest::newRow("first row removed: every block moves")
        << "remove first" << true << QByteArray() << false << false;
    QTest::newRow("a field added") << "add field" << false << QByteArray() << false << false;
    QTest::newRow("the same bytes, written again")
        << "rewrite" << true << QByteArray() << false << false;
    // Large-file rows keep the original text values except where a new product or the appended
    // "ÁGUA" brings a new one.
    for (const QByteArray change :
         {"quantity", "new product", "cancel", "append", "remove first"}) {
        QTest::newRow("large file: " + change)
            << QString::fromLatin1(change) << (change != "new product" && change != "append")
            << QByteArray() << true << false;
    }
    // After only the stock query, the same values remain only for a changed quantity or a
    // cancelled row. An added field or a new product does not qualify.
    for (const QByteArray change : {"quantity", "new product", "cancel", "add field"}) {
        QTest::newRow("stock fields first: " + change)
            << QString::fromLatin1(change) << (change == "quantity" || change == "cancel")
            << QByteArray() << false << true;
    }
    QTest::newRow("stock fields first: large file, a quantity")
        << "quantity" << true << QByteArray() << true << true;
}

// A table read again after another program changed it gives what a first read of the new file
// gives, through every query kind that keeps something of the table (orders, ranks, folded text).
void TestParadoxSql::changedTableReadsAsAFreshOne()
{
    QFETCH(QString, change);
    QFETCH(bool, sameValues);
    QFETCH(QByteArray, password);
    QFETCH(bool, large);
    QFETCH(bool, stockFieldsFirst);
    // The stock query, two ordered reads with different filters, and a plain SELECT * cover the
    // ways the table's data is kept between statements.
    const QStringList queries = {
        stockSql,
        QStringLiteral("SELECT Produto, Quantidade, Cancelado FROM Estoque ORDER BY Produto"),
        QStringLiteral("SELECT Produto, Quantidade FROM Estoque WHERE Produto LIKE '%a%' "
                       "ORDER BY Produto DESC"),
        QStringLiteral("SELECT * FROM Estoque")};
    TestTable t = manyMovements();
    t.password = password;
    // A larger block size with two records per block pushes the 300 rows past 4 MiB. The next
    // check confirms it: 4 << 20 is 4194304 bytes.
    if (large) {
        t.blockSizeCode = 32;
        t.recordsPerBlock = 2;
    }
    writeTable(m_dir->path(), "Estoque", t);
    QCOMPARE(QFileInfo(m_dir->filePath("Estoque.DB")).size() > (4 << 20), large);
    TestPasswords passwords;
    // Registering the password lets both connections open the encrypted rows without requests. For
    // the plain table an empty password is registered and not needed.
    passwords.registered << QString::fromLatin1(password);
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // Warms up the old connection with either the stock query only or every query, before the file
    // changes.
    for (const QString& sql : stockFieldsFirst ? queries.mid(0, 1) : queries)
        rowsOf(*c->query(sql));
    const QString path = m_dir->filePath("Estoque.DB");
    // A decoded copy of the version before the change, used below as the base for reading the next
    // one.
    const auto before = TableReader::read(path);

    // Rows 150 to 152 lie in a middle block, so the blocks before and after them keep their bytes.
    if (change == "quantity") {
        t.rows[150][1] = 1000.0;
    } else if (change == "new product") {
        t.rows[151][0] = QStringLiteral("NOVO");
    } else if (change == "cancel") {
        t.rows[152][2] = QStringLiteral("T");
    } else if (change == "append") {
        t.rows << QVariantList{"ÁGUA", 3.0, "F"} << QVariantList{"001", 1.0, "F"};
    } else if (change == "remove first") {
        t.rows.removeFirst();
    } else if (change == "add field") {
        t.fields << TestField{"Loja", PxType::Short, 0};
        for (auto& row : t.rows)
            row << 1;
    }
    // The counter bump is what marks the file as changed, as another program's edit would.
    t.changeCount1 += 1;
    writeTable(m_dir->path(), "Estoque", t);

    // A new connection has no earlier version, so its results are the reference for a first read.
    auto fresh = tfx::paradox::connect(m_dir->path(), passwords, false);
    for (const QString& sql : queries)
        QCOMPARE(rowsOf(*c->query(sql)), rowsOf(*fresh->query(sql)));
    // The whole table, as a table opened without a statement.
    QCOMPARE(rowsOf(*c->table("Estoque", {})), rowsOf(*fresh->table("Estoque", {})));

    // A text column of a version read from the one before shares its values while it needs no
    // new one.
    const auto after = TableReader::read(path, before.get());
    // Reading from the previous version, the Produto values must match the old ones exactly when
    // every text in the changed table was already there. The check is skipped when a field is
    // added.
    if (change != "add field")
        QCOMPARE(after->columns[0].values == before->columns[0].values, sameValues);

    // And the next version, read from that one: what it took over stays right.
    t.rows[20][1] = -7.0;
    t.rows[21][2] = QStringLiteral("T");
    t.changeCount1 += 1;
    writeTable(m_dir->path(), "Estoque", t);
    fresh = tfx::paradox::connect(m_dir->path(), passwords, false);
    for (const QString& sql : queries)
        QCOMPARE(rowsOf(*c->query(sql)), rowsOf(*fresh->query(sql)));
}

void TestParadoxSql::rowsArriveAsFetched()
{
    // Columns straight from a table: the statement is stepped as rows are fetched.
    const QString sql = QStringLiteral("SELECT Produto, Quantidade FROM Estoque ORDER BY Produto");
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    auto first = c->query(sql);
    QVariantList row;
    // The first fetch starts the statement. The rest of its rows must come from the table as it
    // was at that moment.
    QVERIFY(first->next(row));
    QCOMPARE(row.value(0).toString(), QStringLiteral("001"));

    // Another program adds a row; the next statement sees it, while the first goes on with the
    // table as it was when it started, whole.
    TestTable t = movements();
    // "000" sorts ahead of every other code, so it shows whether a cursor saw the change.
    t.rows << QVariantList{"000", 9.0, "F"};
    t.changeCount1 += 1;
    writeTable(m_dir->path(), "Estoque", t);
    auto second = c->query(sql);
    // The second statement sees eight movements plus the new one.
    QCOMPARE(column(*second, 0).size(), 9);
    // After "001" was fetched, the first cursor yields the other seven original rows and no "000".
    QCOMPARE(column(*first, 0).join(' '),
             QStringLiteral(R"("001" "001" "002" "002" "003" "ABC" "abc")"));
    // Read to the end, the rows are kept for the same text while the table is unchanged.
    QCOMPARE(column(*c->query(sql), 0).first(), QStringLiteral("\"000\""));

    // A statement left half-read when its connection goes fails at its next fetch.
    auto third = c->query(QStringLiteral("SELECT Produto FROM Estoque"));
    QVERIFY(third->next(row));
    // The cursor outlives its connection, and its next fetch raises an engine error instead of
    // reading on.
    c.reset();
    QVERIFY_THROWS_EXCEPTION(EDBEngineError, third->next(row));
}

void TestParadoxSql::closedStreamGoesOn_data()
{
    // Each row names what happens between closing a half-read cursor and running its statement
    // again.
    QTest::addColumn<QString>("between"); // what happens after the first cursor closed
    QTest::newRow("nothing") << "";
    QTest::newRow("another statement") << "another statement";
    QTest::newRow("a row added") << "row added";
    QTest::newRow("a field added") << "field added";
    QTest::newRow("a value written through the connection") << "written";
    QTest::newRow("the connection closed") << "closed";
}

// A cursor closed after its first rows leaves its statement where it stood: the same statement
// again over unchanged tables goes on from there, and over changed ones starts afresh.
void TestParadoxSql::closedStreamGoesOn()
{
    QFETCH(QString, between);
    const QString sql =
        QStringLiteral("SELECT Produto, Quantidade, Cancelado FROM Estoque ORDER BY Produto");
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    {
        // The cursor takes two rows and is destroyed at the end of the block, leaving its
        // statement part-way through.
        auto first = c->query(sql);
        QVariantList row;
        QVERIFY(first->next(row));
        QVERIFY(first->next(row));
    }
    TestTable t = movements();
    // The bump only matters for the rows that rewrite the file.
    t.changeCount1 += 1;
    if (between == "another statement") {
        QCOMPARE(column(*c->query(stockSql), 0).size(), 5);
        // The product query opens a table not used before on this connection.
        QCOMPARE(column(*c->query(productQuery("AND 1 = 1")), 0).size(), 7); // a new table
    } else if (between == "row added") {
        t.rows << QVariantList{"000", 9.0, "F"};
        writeTable(m_dir->path(), "Estoque", t);
    } else if (between == "field added") {
        t.fields << TestField{"Loja", PxType::Short, 0};
        for (auto& row : t.rows)
            row << 1;
        writeTable(m_dir->path(), "Estoque", t);
    } else if (between == "written") {
        auto all = c->query("SELECT * FROM Estoque");
        // Changes the quantity of the first row to 99 through the connection. The row read here
        // serves as the original values that identify the record.
        RecordUpdate update;
        update.table = "Estoque";
        update.columns = all->columns();
        QVERIFY(all->next(update.original));
        update.field = 1;
        update.value = 99.0;
        c->updateRecord(update);
    } else if (between == "closed") {
        // Destroying the connection ends its statements, so nothing is left to compare.
        c.reset();
        return; // the statement ends with its connection
    }
    auto fresh = tfx::paradox::connect(m_dir->path(), passwords, false);
    // Whatever happened in between, the statement run again must give what a new connection gives.
    QCOMPARE(rowsOf(*c->query(sql)), rowsOf(*fresh->query(sql)));
    // Once through to its end, the result is kept and read again as it is.
    QCOMPARE(rowsOf(*c->query(sql)), rowsOf(*fresh->query(sql)));
}

// A field added to a table already read must appear in the columns of later statements on the same
// connection.
void TestParadoxSql::restructuredTableIsDeclaredAgain()
{
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    QCOMPARE(c->query("SELECT * FROM Estoque")->columns().size(), 3);
    TestTable t = movements();
    t.fields << TestField{"Loja", PxType::Short, 0};
    for (auto& row : t.rows)
        row << 1;
    writeTable(m_dir->path(), "Estoque", t);
    auto cursor = c->query("SELECT * FROM Estoque");
    QCOMPARE(cursor->columns().size(), 4);
    QCOMPARE(cursor->columns()[3].name, QStringLiteral("Loja"));
    // Eight rows, each with Loja = 1, sum to 8.
    QCOMPARE(column(*c->query("SELECT SUM(Loja) FROM Estoque"), 0), QStringList{"8"});
}

// Each row gives key fields, an optional secondary index on 1-based field numbers with its name
// and flags, and whether opening by Inicio, Final succeeds.
void TestParadoxSql::tableByIndexFields_data()
{
    QTest::addColumn<int>("keyFields");
    QTest::addColumn<QList<int>>("indexFields"); // 1-based; empty: no secondary index
    QTest::addColumn<QByteArray>("indexName");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("opens");
    QTest::newRow("primary key") << 2 << QList<int>{} << QByteArray() << 0 << true;
    QTest::newRow("exact secondary") << 0 << QList<int>{1, 2} << QByteArray("periodo") << 0 << true;
    // An index on more fields, whose first two are Inicio and Final, is accepted.
    QTest::newRow("longer secondary")
        << 0 << QList<int>{1, 2, 3} << QByteArray("longo") << 0 << true;
    QTest::newRow("case-insensitive") << 0 << QList<int>{1, 2} << QByteArray("ci") << 1 << true;
    // The descending index is refused for this request.
    QTest::newRow("descending") << 0 << QList<int>{1, 2} << QByteArray("desc") << 0x10 << false;
    // An index on Final, Inicio does not serve Inicio, Final.
    QTest::newRow("wrong order") << 0 << QList<int>{2, 1} << QByteArray("fi") << 0 << false;
    QTest::newRow("first only") << 0 << QList<int>{1} << QByteArray() << 0 << false;
    QTest::newRow("none") << 0 << QList<int>{} << QByteArray() << 0 << false;
}

void TestParadoxSql::tableByIndexFields()
{
    QFETCH(int, keyFields);
    QFETCH(QList<int>, indexFields);
    QFETCH(QByteArray, indexName);
    QFETCH(int, flags);
    QFETCH(bool, opens);
    const TestTable t = priceTable(keyFields);
    writeTable(m_dir->path(), "TabelaPrecos", t);
    if (!indexFields.isEmpty()) {
        // An unnamed index gets "X" and its first field number as two hex digits, so field 1 gives
        // "X01". A named index gets "XG0".
        const QString ext = indexName.isEmpty()
                                ? QStringLiteral("X%1").arg(indexFields[0], 2, 16, QLatin1Char('0'))
                                : QStringLiteral("XG0");
        writeFile(m_dir->filePath("TabelaPrecos." + ext),
                  buildSecondaryIndex(t, indexFields, indexName, flags));
    }
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    try {
        // The rows must come back in index order, first, second, third, even when the file stores
        // them reversed.
        auto cursor = c->table("TabelaPrecos", {"Inicio", "Final"});
        QVERIFY(opens);
        QCOMPARE(column(*cursor, 2), (QStringList{"\"first\"", "\"second\"", "\"third\""}));
    } catch (const EDBEngineError& e) {
        // The message is printed if an index expected to serve the request is refused.
        QVERIFY2(!opens, qPrintable(e.message()));
        QCOMPARE(e.code(), dbierr::NoIndex);
        QCOMPARE(e.message(), QStringLiteral("No index for fields 'Inicio;Final'"));
    }
    // Without index fields the table opens in its own order.
    QCOMPARE(column(*c->table("TabelaPrecos", {}), 2).size(), 3);
}

void TestParadoxSql::damagedTableInQuery()
{
    QByteArray bytes = readFile(m_dir->filePath("Estoque.DB"));
    // A single header byte is overwritten, and the engine must reject the file before running the
    // statement.
    bytes[0x05] = char(40);
    writeFile(m_dir->filePath("Estoque.DB"), bytes);
    TestPasswords passwords;
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    try {
        c->query(stockSql);
        QFAIL("no error");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.code(), dbierr::CorruptHeader);
        QCOMPARE(e.message(), "Corrupt table/index header.\nFile: " +
                                  QDir::toNativeSeparators(m_dir->filePath("Estoque.DB")));
    }
}

// Each row gives a change to Estoque before the read-ahead starts and one after it. It also gives
// the stock sums expected, or the error message with %1 for the directory.
void TestParadoxSql::readAhead_data()
{
    QTest::addColumn<QString>("before"); // what Estoque becomes before the read ahead starts
    QTest::addColumn<QString>("after");  // and then, while it may still be reading
    QTest::addColumn<QStringList>("stock");
    QTest::addColumn<QString>("error");
    const QStringList all{"7", "6.5", "-4", "1", "2"};
    const QString damaged = "Corrupt table/index header.\nFile: %1/Estoque.DB";
    QTest::newRow("unchanged") << ""
                               << "" << all << "";
    // The rewritten table holds only "002" 5, so the stock query returns one sum, 5.
    QTest::newRow("rewritten") << ""
                               << "rewritten" << QStringList{"5"} << "";
    QTest::newRow("removed") << ""
                             << "removed" << QStringList{}
                             << "Table does not exist.\nFile: %1/Estoque.DB";
    QTest::newRow("damaged") << "damaged"
                             << "" << QStringList{} << damaged;
    QTest::newRow("damaged after") << ""
                                   << "damaged" << QStringList{} << damaged;
    // A table damaged while read ahead and rewritten before the statement reads as the rewritten
    // file, with no error.
    QTest::newRow("mended after") << "damaged"
                                  << "rewritten" << QStringList{"5"} << "";
    QTest::newRow("protected") << "protected"
                               << "" << QStringList{} << "Invalid password.\nFile: %1/Estoque.DB";
    QTest::newRow("protected, password known") << "protected, known"
                                               << "" << all << "";
}

// Tables read ahead give what a read at the statement would: the file as it is when the
// statement runs, its errors, and its password asked for.
void TestParadoxSql::readAhead()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, stock);
    QFETCH(QString, error);
    const QString path = m_dir->filePath("Estoque.DB");
    // Applies one named change: rewrite with a single row, remove, damage a header byte, or
    // protect with a password. An empty name does nothing.
    const auto change = [&](const QString& how) {
        if (how == "rewritten") {
            TestTable t = movements();
            t.rows = {{"002", 5.0, "F"}};
            writeTable(m_dir->path(), "Estoque", t);
        } else if (how == "removed") {
            QVERIFY(QFile::remove(path));
        } else if (how == "damaged") {
            QByteArray bytes = readFile(path);
            bytes[0x05] = char(40);
            writeFile(path, bytes);
        } else if (how.startsWith("protected")) {
            TestTable t = movements();
            t.password = "segredo";
            writeTable(m_dir->path(), "Estoque", t);
        }
    };
    change(before);
    TestPasswords passwords;
    if (before == "protected, known")
        passwords.registered << "segredo";
    auto c = tfx::paradox::connect(m_dir->path(), passwords, false);
    // Reads three statements ahead, one of them over the missing table Nada. That statement's
    // failure does not come out here, since the following code runs normally.
    c->readAhead({stockSql, productQuery("AND 1 = 1"), "SELECT * FROM Nada"});
    QThread::msleep(100); // time to finish reading: the change comes after, as it can in a shop
    change(after);
    try {
        // Errors from the read-ahead come out of this query, and any error is compared with the
        // row's message. The product query runs only when the stock query succeeds.
        QCOMPARE(column(*c->query(stockSql), 1), stock);
        QVERIFY(error.isEmpty());
        QCOMPARE(column(*c->query(productQuery("AND 1 = 1")), 0).size(), 7);
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message(), error.arg(QDir::toNativeSeparators(m_dir->path())));
    }
    // Only the protected table without a registered password leads to a request, exactly one.
    QCOMPARE(passwords.requests.size(), before == "protected" ? 1 : 0);
}

// Runs the tests without creating a Qt application object.
QTEST_APPLESS_MAIN(TestParadoxSql)
#include "tst_ParadoxSql.moc"
