// The data-set layer over real engines: Paradox tables written here (and one written by
// Paradox itself), and a table on each private test server for the write-back path.
#include "Database.h"
#include "EDBEngineError.h"
#include "Exception.h"
#include "ParadoxTableWriter.h"
#include "Query.h"
#include "ServerLogins.h"
#include "Session.h"
#include "Table.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;
using paradox::PxType;

namespace {

// More than FirstFetch (64), so an opening fetches only part of the table.
constexpr int ProductCount = 200; // well beyond the first fetch

QString code(int n)
{
    // Zero-padded to four digits, for example 7 gives "P0007", so text order matches number order.
    return QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Produtos: P0001 ... P0200 keyed by Produto, with a column of each kind the checks tell
// apart. Written whole, as another program saving the table would.
void writeProducts(const QString& folder, const QString& secondDescription = QString())
{
    paradox::ParadoxTableWriter w({{"Produto", PxType::Alpha, 15},
                                   {"Descricao", PxType::Alpha, 80},
                                   {"Preco", PxType::Money},
                                   {"Peso", PxType::Number},
                                   {"Quantidade", PxType::Long},
                                   {"Cadastro", PxType::Date},
                                   {"Alterado", PxType::Timestamp},
                                   {"Foto", PxType::Alpha, 255}},
                                  1);
    for (int n = 1; n <= ProductCount; ++n) {
        // Only P0002 can get a different description. postRefusedWhenRowChanged uses this to
        // change a row after it was read.
        const QString description = n == 2 && !secondDescription.isEmpty()
                                        ? secondDescription
                                        : QStringLiteral("PRODUTO %1").arg(n);
        // Row n holds price 10 + n, weight n / 4, quantity n, a date n days after the base date
        // and a time n seconds after 8:00. Foto is left null, so a written photo always shows.
        // P0001 thus has price 11 and weight 0.25.
        w.appendRow({code(n), description, 10.0 + n, n / 4.0, n, QDate(2024, 1, 1).addDays(n),
                     QDateTime(QDate(2024, 2, 1), QTime(8, 0).addSecs(n)), QVariant()});
    }
    w.write(folder, QStringLiteral("Produtos"));
}

// Saldos, in Ordem order: one row for each even product (n × step), a second, later row for
// P0002, and a row for "p0003", which differs from P0003 only in case.
void writeBalances(const QString& folder, double step = 1.5)
{
    paradox::ParadoxTableWriter w(
        {{"Ordem", PxType::Long}, {"Produto", PxType::Alpha, 15}, {"Saldo", PxType::Number}}, 1);
    // Even products only: P0002 gets 5.0 instead of 3.0, and P0200 gets 300. With the two rows
    // below, the table holds 102 rows.
    for (int n = 2; n <= ProductCount; n += 2)
        w.appendRow({n, code(n), n == 2 ? 5.0 : n * step});
    // Ordem 1000 places this second P0002 row after all the others. A first-row lookup gives 5.0,
    // while a grouped sum gives 5 + 99 = 104.
    w.appendRow({1000, code(2), 99.0});
    w.appendRow({1001, QStringLiteral("p0003"), 7.0});
    w.write(folder, QStringLiteral("Saldos"));
}

// Mirrors writeBalances with its default step: the first balance row of product n, or none for an
// odd n.
std::optional<double> expectedBalance(int n)
{
    if (n % 2 != 0)
        return std::nullopt;
    return n == 2 ? 5.0 : n * 1.5;
}

FieldDef field(const QString& name, FieldType type, FieldKindOfUse use = FieldKindOfUse::Data)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.use = use;
    return def;
}

QList<QVariantList> allRows(DataSet& dataSet)
{
    // Fetches everything first, so fetchedCount covers every row. Values are read by row number
    // without moving the current row.
    dataSet.fetchAll();
    QList<QVariantList> rows;
    for (int r = 0; r < dataSet.fetchedCount(); ++r) {
        QVariantList row;
        for (size_t f = 0; f < dataSet.fields().size(); ++f)
            row << dataSet.rowValue(r, int(f));
        rows << row;
    }
    return rows;
}

QString errorOf(const std::function<void()>& action)
{
    try {
        // Exceptions other than Exception pass through and fail the test.
        action();
    } catch (const Exception& e) {
        // Yields the form "EDatabaseError: QProdutos: message" that the expected strings use.
        return QString::fromLatin1(e.className()) + QStringLiteral(": ") + e.message();
    }
    return QStringLiteral("<no error>");
}

// Each value selects one branch of the switch in misuseRaisesNamedErrors.
enum class Misuse
{
    WriteWhileBrowsing,
    PostWhileBrowsing,
    UnknownField,
    EditClosed,
    WriteClosed,
    EditGrouped,
    NumberAsText,
};

} // namespace

// Needed so that addColumn and QFETCH can carry these enums in a QVariant.
Q_DECLARE_METATYPE(FieldType)
Q_DECLARE_METATYPE(Misuse)

class TestDataSets : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void openAndClose_data();
    void openAndClose();
    void fieldChecks_data();
    void fieldChecks();
    void misuseRaisesNamedErrors_data();
    void misuseRaisesNamedErrors();

    void editPostWritesBack_data();
    void editPostWritesBack();
    void postRefusedWhenRowChanged();
    void postTriedAgainAfterARefusedField();
    void serverEditPost_data();
    void serverEditPost();

    void lookupAndCalculatedOnEveryFetchedRow();
    void lookupOfAClosedSource();
    void lookupInHeldRows_data();
    void lookupInHeldRows();
    void reopeningShowsWhatChanged_data();
    void reopeningShowsWhatChanged();

private:
    std::unique_ptr<Database> paradox(bool enableBcd = false);
    void declareProductsWithBalance(Query& products, Query& balances);

    Session m_session;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestDataSets::init()
{
    // Each test gets a new folder and freshly written tables, so an edit posted by one test never
    // shows in another.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    writeProducts(m_folder->path());
    writeBalances(m_folder->path());
}

std::unique_ptr<Database> TestDataSets::paradox(bool enableBcd)
{
    auto database = std::make_unique<Database>(m_session);
    database->setDatabaseName(QStringLiteral("Confeccao"));
    // Per fieldChecks, with enableBcd false a BCD column opens as Float, and with it true as BCD.
    test::useParadox(*database, m_folder->path(), enableBcd);
    return database;
}

void TestDataSets::openAndClose_data()
{
    QTest::addColumn<QString>("sql"); // empty: the table Produtos in primary key order
    QTest::addColumn<QString>("firstCode");
    // Descending, so the first row is the last product, P0200.
    QTest::newRow("query, in its order")
        << "SELECT Produto, Descricao FROM Produtos ORDER BY Produto DESC" << code(ProductCount);
    QTest::newRow("table, in key order") << QString() << code(1);
    // No rows: recNo stays -1, isEmpty is true, and Produto reads as empty text.
    QTest::newRow("query without rows")
        << "SELECT Produto FROM Produtos WHERE Produto = 'X'" << QString();
}

void TestDataSets::openAndClose()
{
    QFETCH(QString, sql);
    QFETCH(QString, firstCode);
    auto database = paradox();
    std::unique_ptr<DataSet> dataSet;
    if (sql.isEmpty()) {
        auto table = std::make_unique<Table>(QStringLiteral("TProdutos"), *database);
        table->setTableName(QStringLiteral("Produtos"));
        dataSet = std::move(table);
    } else {
        auto query = std::make_unique<Query>(QStringLiteral("QProdutos"), *database);
        query->sql() << sql;
        dataSet = std::move(query);
    }
    QSignalSpy opened(dataSet.get(), &DataSet::opened);
    QSignalSpy closed(dataSet.get(), &DataSet::closed);
    QCOMPARE(dataSet->state(), DataSet::State::Inactive);

    // The second round checks that a closed data set opens again. It also checks that opened and
    // closed fire once per real change of state, not on the repeated calls.
    for (int round = 0; round < 2; ++round) {
        dataSet->open();
        dataSet->open(); // already open: nothing happens
        QCOMPARE(opened.count(), round + 1);
        QCOMPARE(dataSet->state(), DataSet::State::Browse);
        QCOMPARE(dataSet->recNo(), firstCode.isEmpty() ? -1 : 0);
        QCOMPARE(dataSet->isEmpty(), firstCode.isEmpty());
        QCOMPARE(dataSet->fieldByName(QStringLiteral("Produto")).asString(), firstCode);
        // The first rows are there without reading the rest.
        QVERIFY(dataSet->fetchedCount() < ProductCount);

        dataSet->close();
        dataSet->close(); // already closed: nothing happens
        QCOMPARE(closed.count(), round + 1);
        QCOMPARE(dataSet->state(), DataSet::State::Inactive);
        QCOMPARE(dataSet->recNo(), -1);
        QCOMPARE(dataSet->fetchedCount(), 0);
        // After close, the declared fields still exist but read as null.
        QVERIFY(dataSet->fieldByName(QStringLiteral("Produto")).isNull());
    }
}

void TestDataSets::fieldChecks_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("enableBcd");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("outcome"); // the first row's value as text, or the error

    const QString products = QStringLiteral("SELECT * FROM Produtos ORDER BY Produto");
    const QString bcd = QStringLiteral("SELECT A FROM bcd"); // written by Paradox
    QTest::newRow("text field, size not compared")
        << products << false << "Descricao" << FieldType::String << "PRODUTO 1";
    QTest::newRow("name without regard to case")
        << products << false << "DESCRICAO" << FieldType::String << "PRODUTO 1";
    QTest::newRow("currency field on a Number column")
        << products << false << "Peso" << FieldType::Currency << "0.25";
    QTest::newRow("float field on a Money column")
        << products << false << "Preco" << FieldType::Float << "11";
    QTest::newRow("date-and-time field on a Date column")
        << products << false << "Cadastro" << FieldType::DateTime << "2024-01-02";
    QTest::newRow("BCD mapped to float") << bcd << false << "A" << FieldType::Float << "1.23";
    QTest::newRow("BCD field on a BCD column") << bcd << true << "A" << FieldType::BCD << "1.23";

    // A declared field with no column of that name stops the open.
    QTest::newRow("missing column") << products << false << "Tamanho" << FieldType::String
                                    << "EDatabaseError: QCheck: Field 'Tamanho' not found";
    QTest::newRow("float field on text")
        << products << false << "Descricao" << FieldType::Float
        << "EDatabaseError: QCheck: Type mismatch for field 'Descricao', expecting: Float "
           "actual: String";
    QTest::newRow("integer field on a Number column")
        << products << false << "Peso" << FieldType::Integer
        << "EDatabaseError: QCheck: Type mismatch for field 'Peso', expecting: Integer "
           "actual: Float";
    QTest::newRow("text field on a Long column")
        << products << false << "Quantidade" << FieldType::String
        << "EDatabaseError: QCheck: Type mismatch for field 'Quantidade', expecting: String "
           "actual: Integer";
    QTest::newRow("text field on a Timestamp column")
        << products << false << "Alterado" << FieldType::String
        << "EDatabaseError: QCheck: Type mismatch for field 'Alterado', expecting: String "
           "actual: DateTime";
    QTest::newRow("float field on BCD")
        << bcd << true << "A" << FieldType::Float
        << "EDatabaseError: QCheck: Type mismatch for field 'A', expecting: Float actual: BCD";
}

void TestDataSets::fieldChecks()
{
    QFETCH(QString, sql);
    QFETCH(bool, enableBcd);
    QFETCH(QString, name);
    QFETCH(FieldType, type);
    QFETCH(QString, outcome);
    // The BCD table is a fixture file, copied next to the written tables.
    QVERIFY(QFile::copy(qEnvironmentVariable("TARIFEX_FIXTURES") + QStringLiteral("/fields/bcd.db"),
                        m_folder->filePath(QStringLiteral("bcd.db"))));
    auto database = paradox(enableBcd);
    Query query(QStringLiteral("QCheck"), *database);
    query.sql() << sql;
    FieldDef def = field(name, type);
    // Size 5 is shorter than "PRODUTO 1", which is still read whole.
    def.size = 5;
    query.addField(def);

    const QString error = errorOf([&] { query.open(); });
    if (error != QLatin1String("<no error>")) {
        // A failed open leaves the query Inactive, and the error text stands in the outcome
        // column.
        QCOMPARE(error, outcome);
        QCOMPARE(query.state(), DataSet::State::Inactive);
        return;
    }
    QCOMPARE(query.fields().size(), size_t(1));
    // Declared sizes cut what is written, never what is read.
    QCOMPARE(query.fields()[0]->asString().left(10), outcome);
}

void TestDataSets::misuseRaisesNamedErrors_data()
{
    QTest::addColumn<Misuse>("misuse");
    QTest::addColumn<QString>("error");
    // Writing outside edit, posting outside edit and writing to a closed data set all give this
    // one message.
    const QString notEditing =
        QStringLiteral("EDatabaseError: QProdutos: Dataset not in edit or insert mode");
    QTest::newRow("write while browsing") << Misuse::WriteWhileBrowsing << notEditing;
    QTest::newRow("post while browsing") << Misuse::PostWhileBrowsing << notEditing;
    QTest::newRow("write while closed") << Misuse::WriteClosed << notEditing;
    QTest::newRow("unknown field")
        << Misuse::UnknownField << "EDatabaseError: QProdutos: Field 'Tamanho' not found";
    QTest::newRow("edit while closed")
        << Misuse::EditClosed
        << "EDatabaseError: QProdutos: Cannot perform this operation on a closed dataset";
    QTest::newRow("edit a grouped query")
        << Misuse::EditGrouped << "EDatabaseError: QEstoque: Cannot modify a read-only dataset";
    // A conversion names the text, as the platform's conversions do.
    QTest::newRow("text that is no number")
        << Misuse::NumberAsText << "EConvertError: 'doze' is not a valid floating point value";
}

void TestDataSets::misuseRaisesNamedErrors()
{
    QFETCH(Misuse, misuse);
    QFETCH(QString, error);
    auto database = paradox();
    Query products(QStringLiteral("QProdutos"), *database);
    products.sql() << QStringLiteral("SELECT * FROM Produtos");
    Query stock(QStringLiteral("QEstoque"), *database);
    // GROUP BY makes Query::updateTable return empty, so this query is read-only.
    stock.sql() << QStringLiteral("SELECT Produto, SUM(Saldo) Estoque")
                << QStringLiteral("FROM Saldos") << QStringLiteral("GROUP BY Produto");
    products.open();
    // Only the two closed cases close products before the misuse. The stock query is opened in
    // every case.
    if (misuse == Misuse::EditClosed || misuse == Misuse::WriteClosed)
        products.close();
    stock.open();

    const QString text = errorOf([&] {
        switch (misuse) {
        case Misuse::WriteWhileBrowsing:
        case Misuse::WriteClosed:
            products.fieldByName(QStringLiteral("Foto")).setAsString(QStringLiteral("a.jpg"));
            break;
        case Misuse::PostWhileBrowsing:
            products.post();
            break;
        case Misuse::UnknownField:
            products.fieldByName(QStringLiteral("Tamanho"));
            break;
        case Misuse::EditClosed:
            products.edit();
            break;
        case Misuse::EditGrouped:
            stock.edit();
            break;
        case Misuse::NumberAsText:
            // edit() comes first, so the error is the conversion and not the browse state.
            products.edit();
            products.fieldByName(QStringLiteral("Peso")).setAsString(QStringLiteral("doze"));
            break;
        }
    });
    QCOMPARE(text, error);
}

void TestDataSets::editPostWritesBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("written"); // a QString goes through setAsString, a double
                                           // through setAsFloat
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text") << "Foto" << QVariant("C:\\Fotos\\P0002.jpg")
                          << QVariant("C:\\Fotos\\P0002.jpg");
    QTest::newRow("text with accents")
        << "Foto" << QVariant("C:\\Fotos\\Cal\u00e7a A\u00e7\u00e3o.jpg")
        << QVariant("C:\\Fotos\\Cal\u00e7a A\u00e7\u00e3o.jpg");
    // The column was written 80 wide, so the 90 characters are cut to 80 on write.
    QTest::newRow("text cut to the field's size")
        << "Descricao" << QVariant(QString(90, QLatin1Char('X')))
        << QVariant(QString(80, QLatin1Char('X')));
    QTest::newRow("float into money") << "Preco" << QVariant(12.34) << QVariant(12.34);
    QTest::newRow("text into a number") << "Peso" << QVariant("0.75") << QVariant(0.75);
    // setAsFloat on a text field goes through setAsString, giving "2.5".
    QTest::newRow("float into text") << "Descricao" << QVariant(2.5) << QVariant("2.5");
    // Blank text into a number field stores null.
    QTest::newRow("empty text into a number") << "Peso" << QVariant("") << QVariant();
}

void TestDataSets::editPostWritesBack()
{
    QFETCH(QString, name);
    QFETCH(QVariant, written);
    QFETCH(QVariant, stored);
    auto database = paradox();
    const QString sql = QStringLiteral("SELECT * FROM Produtos ORDER BY Produto");
    // A baseline of every row, read before anything is written.
    Query before(QStringLiteral("QAntes"), *database);
    before.sql() << sql;
    before.open();
    QList<QVariantList> expected = allRows(before);
    before.close();

    Query query(QStringLiteral("QProdutos"), *database);
    query.sql() << sql;
    query.open();
    // Row 1 is P0002.
    query.setRecNo(1);
    query.edit();
    QCOMPARE(query.state(), DataSet::State::Edit);
    Field& f = query.fieldByName(name);
    if (written.typeId() == QMetaType::Double)
        f.setAsFloat(written.toDouble());
    else
        f.setAsString(written.toString());
    query.post();
    QCOMPARE(query.state(), DataSet::State::Browse);
    // After the post, the field reads what was stored, for example 80 X's and not the 90 written.
    QCOMPARE(f.value(), stored);

    // Read again through a connection of its own: only that field of that row changed.
    auto other = paradox();
    Query after(QStringLiteral("QDepois"), *other);
    after.sql() << sql;
    after.open();
    // Only the written field of row 1 differs from the baseline.
    expected[1][f.index()] = stored;
    QCOMPARE(allRows(after), expected);
}

void TestDataSets::postRefusedWhenRowChanged()
{
    auto database = paradox();
    Query query(QStringLiteral("QProdutos"), *database);
    query.sql() << QStringLiteral("SELECT * FROM Produtos ORDER BY Produto");
    query.open();
    query.setRecNo(1);
    // Rewrites the table after row 1 was read, changing P0002's description. The post then finds
    // the row no longer holding the values it read.
    writeProducts(m_folder->path(), QStringLiteral("ALTERADO POR OUTRO"));

    query.edit();
    query.fieldByName(QStringLiteral("Foto")).setAsString(QStringLiteral("b.jpg"));
    QCOMPARE(errorOf([&] { query.post(); }),
             QStringLiteral("EDBEngineError: Record changed by another user."));
    // A refused post stays in Edit, so the values can be corrected or cancelled.
    QCOMPARE(query.state(), DataSet::State::Edit);
    query.cancel();
    QCOMPARE(query.state(), DataSet::State::Browse);
    // cancel() puts back the values the row had before edit, so Foto is null again.
    QVERIFY(query.fieldByName(QStringLiteral("Foto")).isNull());

    query.close();
    // Reopening shows the other writer's description and no photo from the refused post.
    query.open();
    query.setRecNo(1);
    QCOMPARE(query.fieldByName(QStringLiteral("Descricao")).asString(),
             QStringLiteral("ALTERADO POR OUTRO"));
    QVERIFY(query.fieldByName(QStringLiteral("Foto")).isNull());
}

void TestDataSets::postTriedAgainAfterARefusedField()
{
    auto database = paradox();
    Query query(QStringLiteral("QProdutos"), *database);
    query.sql() << QStringLiteral("SELECT * FROM Produtos ORDER BY Produto");
    query.open();
    query.setRecNo(1);
    query.edit();
    query.fieldByName(QStringLiteral("Descricao")).setAsString(QStringLiteral("NOVA"));
    // Not a Windows-1252 character: the table cannot hold it.
    query.fieldByName(QStringLiteral("Foto")).setAsString(QStringLiteral("\u65e5.jpg"));
    // The table's character set cannot hold the photo text, so the engine refuses the post.
    QVERIFY(errorOf([&] { query.post(); }).startsWith(QLatin1String("EDBEngineError: ")));
    QCOMPARE(query.state(), DataSet::State::Edit);

    // The description went in; the second try names the row as it now stands.
    query.fieldByName(QStringLiteral("Foto")).setAsString(QStringLiteral("ok.jpg"));
    // This time both values can be stored. The reopen below reads both back.
    query.post();
    query.close();
    query.open();
    query.setRecNo(1);
    QCOMPARE(query.fieldByName(QStringLiteral("Descricao")).asString(), QStringLiteral("NOVA"));
    QCOMPARE(query.fieldByName(QStringLiteral("Foto")).asString(), QStringLiteral("ok.jpg"));
}

void TestDataSets::serverEditPost_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("firebird") << "firebird";
    QTest::newRow("odbc") << "odbc";
}

void TestDataSets::serverEditPost()
{
    QFETCH(QString, engine);
    const bool firebird = engine == QLatin1String("firebird");
    const auto login = firebird ? test::firebirdLogin() : test::odbcLogin();
    // Without login details for the engine, the row is skipped, not failed.
    if (!login)
        QSKIP(firebird ? test::noFirebird : test::noOdbc);
    const auto script = [&](const QString& sql) {
        // Runs the script on the server through its command-line client; one engine needs an
        // explicit COMMIT.
        return firebird ? test::isqlFor(*login).run(sql + QStringLiteral("\nCOMMIT;"))
                        : test::psqlAs(login->user).run(sql);
    };
    const auto value = [&](const QString& select) {
        return firebird ? test::isqlFor(*login).value(select)
                        : test::psqlAs(login->user).value(select);
    };
    // Both forms start the test from a table that holds only the two rows inserted below.
    const QString create =
        firebird
            ? QStringLiteral("RECREATE TABLE TFX_DS_FOTOS (%1);\nCOMMIT;")
            : QStringLiteral("DROP TABLE IF EXISTS tfx_ds_fotos;\nCREATE TABLE tfx_ds_fotos (%1);");
    QVERIFY(
        script(create.arg(QStringLiteral("PRODUTO VARCHAR(15) NOT NULL, DESCRICAO VARCHAR(80), "
                                         "PRECO DOUBLE PRECISION, FOTO VARCHAR(255)")) +
               QStringLiteral("\nINSERT INTO TFX_DS_FOTOS VALUES ('001', 'CAMISA', 49.9, NULL);"
                              "\nINSERT INTO TFX_DS_FOTOS VALUES ('002', 'CALCA', 89.9, NULL);")));

    Database database(m_session);
    firebird ? test::useFirebird(database, *login) : test::useOdbc(database, *login);
    Query query(QStringLiteral("QProdutos"), database);
    query.sql() << QStringLiteral("SELECT Produto, Descricao, Preco, Foto")
                << QStringLiteral("FROM Tfx_Ds_Fotos") << QStringLiteral("ORDER BY Produto");
    // Declared in mixed case: the servers answer in upper or lower case.
    query.addField(field(QStringLiteral("Produto"), FieldType::String));
    query.addField(field(QStringLiteral("Descricao"), FieldType::String));
    // A Currency field over a DOUBLE PRECISION column.
    query.addField(field(QStringLiteral("Preco"), FieldType::Currency));
    query.addField(field(QStringLiteral("Foto"), FieldType::String));
    query.open();
    // Row 1 is '002' in Produto order.
    query.setRecNo(1);
    query.edit();
    query.fieldByName(QStringLiteral("Foto")).setAsString(QStringLiteral("C:\\Fotos\\002.jpg"));
    query.post();
    QCOMPARE(value(QStringLiteral("SELECT FOTO FROM TFX_DS_FOTOS WHERE PRODUTO = '002'")),
             QStringLiteral("C:\\Fotos\\002.jpg"));
    // Only '001' still has no photo, so the post changed one row.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TFX_DS_FOTOS WHERE FOTO IS NULL")),
             QStringLiteral("1"));

    // Another user changes the first row: the write names the values read and finds nothing.
    QVERIFY(script(QStringLiteral("UPDATE TFX_DS_FOTOS SET DESCRICAO = 'CAMISETA' WHERE "
                                  "PRODUTO = '001';")));
    query.setRecNo(0);
    query.edit();
    query.fieldByName(QStringLiteral("Foto")).setAsString(QStringLiteral("C:\\Fotos\\001.jpg"));
    // The script changed DESCRICAO after the query read it. A write that names the read values
    // therefore matches no row.
    QCOMPARE(errorOf([&] { query.post(); }),
             QStringLiteral("EDBEngineError: Record changed by another user."));
    QCOMPARE(query.state(), DataSet::State::Edit);
    // Still one null photo: the refused write changed nothing on the server.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TFX_DS_FOTOS WHERE FOTO IS NULL")),
             QStringLiteral("1"));
    query.cancel();
    query.close();
    // The drop's result is not checked.
    script(QStringLiteral("DROP TABLE TFX_DS_FOTOS;"));
}

void TestDataSets::declareProductsWithBalance(Query& products, Query& balances)
{
    // In Ordem order, P0002's 5.0 row comes before its 99.0 row, so the lookup takes 5.0.
    balances.sql() << QStringLiteral("SELECT Produto, Saldo FROM Saldos ORDER BY Ordem");
    products.sql() << QStringLiteral("SELECT Produto, Preco FROM Produtos ORDER BY Produto");
    products.addField(field(QStringLiteral("Produto"), FieldType::String));
    products.addField(field(QStringLiteral("Preco"), FieldType::Currency));
    FieldDef balance = field(QStringLiteral("Saldo"), FieldType::Float, FieldKindOfUse::Lookup);
    // Each product's Produto is matched against the balances' Produto, and Saldo is the value
    // taken.
    balance.lookupDataSet = &balances;
    balance.keyFields = balance.lookupKeyFields = QStringLiteral("Produto");
    balance.lookupResultField = QStringLiteral("Saldo");
    products.addField(balance);
    products.addField(
        field(QStringLiteral("Total"), FieldType::Currency, FieldKindOfUse::Calculated));
    // The calculation sees the row's lookup already resolved.
    products.onCalcFields = [](DataSet& row) {
        row.fieldByName(QStringLiteral("Total"))
            .setAsFloat(row.fieldByName(QStringLiteral("Preco")).asFloat() +
                        row.fieldByName(QStringLiteral("Saldo")).asFloat());
    };
}

void TestDataSets::lookupAndCalculatedOnEveryFetchedRow()
{
    auto database = paradox();
    Query balances(QStringLiteral("QSaldos"), *database);
    Query products(QStringLiteral("QProdutos"), *database);
    declareProductsWithBalance(products, balances);
    int calculations = 0;
    // Keeps the calculation from declareProductsWithBalance and wraps it to count calls.
    const auto calculate = products.onCalcFields;
    products.onCalcFields = [&](DataSet& row) {
        ++calculations;
        calculate(row);
    };
    const auto checkRows = [&] {
        for (int r = 0; r < products.fetchedCount(); ++r) {
            const int n = r + 1;
            const std::optional<double> balance = expectedBalance(n);
            // Field 2 is the Saldo lookup and field 3 the Total. For example, P0001 has no
            // balance, so Total is 11; P0004 has 6, so Total is 14 + 6 = 20.
            QCOMPARE(products.rowValue(r, 2), balance ? QVariant(*balance) : QVariant());
            QCOMPARE(products.rowValue(r, 3).toDouble(), 10.0 + n + balance.value_or(0));
        }
    };

    products.open();
    // Opening products also opened the closed lookup source.
    QVERIFY(balances.active()); // opened for the lookup
    QCOMPARE(products.fetchedCount(), DataSet::FirstFetch);
    // One calculation per fetched row: 64 after the first fetch.
    QCOMPARE(calculations, products.fetchedCount());
    checkRows();
    products.fetchAll();
    QCOMPARE(products.fetchedCount(), ProductCount);
    // fetchAll calculates only the rows it adds, so the count ends at 200, not 264.
    QCOMPARE(calculations, ProductCount);
    checkRows();
}

void TestDataSets::lookupOfAClosedSource()
{
    auto database = paradox();
    Query balances(QStringLiteral("QSaldos"), *database);
    Query products(QStringLiteral("QProdutos"), *database);
    declareProductsWithBalance(products, balances);
    products.open();
    // The rows fetched while balances was still open.
    const int early = products.fetchedCount();
    balances.close();
    products.fetchAll();
    // Rows fetched while the source is closed have no value; earlier rows keep theirs.
    QCOMPARE(products.rowValue(1, 2), QVariant(5.0));
    for (int r = early; r < products.fetchedCount(); ++r) {
        QVERIFY(products.rowValue(r, 2).isNull());
        // With Saldo null, asFloat gives 0, so Total is only the price, 10 + n with n = r + 1.
        QCOMPARE(products.rowValue(r, 3).toDouble(), 10.0 + r + 1);
    }
    products.close();
    // The reopen reopens balances, and P0002 gets its lookup again.
    products.open();
    QVERIFY(balances.active());
    QCOMPARE(products.rowValue(1, 2), QVariant(5.0));
}

void TestDataSets::lookupInHeldRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<double>("balanceOf2");
    // Grouped: P0002 sums to 5 + 99 = 104. The 101 rows are 100 products plus "p0003".
    QTest::newRow("grouped sums, in key order")
        << "SELECT Produto, SUM(Saldo) Saldo FROM Saldos GROUP BY Produto" << 104.0;
    // Ordered by Ordem: 102 rows, and P0002's first row holds 5.0. The second round opens onto the
    // rows the first one read.
    QTest::newRow("rows kept from the opening before")
        << "SELECT Produto, Saldo FROM Saldos ORDER BY Ordem" << 5.0;
}

// Rows the engine holds whole are read and looked up in place: the same first row, the same
// exact match (letter case and type), and an edit works on a copy of its own.
void TestDataSets::lookupInHeldRows()
{
    QFETCH(QString, sql);
    QFETCH(double, balanceOf2);
    auto database = paradox();
    Query balances(QStringLiteral("QSaldos"), *database);
    balances.sql() << sql;
    for (int round = 0; round < 2; ++round) {
        balances.open();
        const auto balanceOf = [&](const QVariant& key) {
            const int row = balances.locateFirst(QStringLiteral("Produto"), key);
            return row < 0 ? QVariant() : balances.rowValue(row, 1);
        };
        QCOMPARE(balanceOf(code(2)), QVariant(balanceOf2));
        // P0200: 200 × 1.5 = 300.
        QCOMPARE(balanceOf(code(200)), QVariant(300.0));
        // The lowercase key matches only the lowercase row.
        QCOMPARE(balanceOf(QStringLiteral("p0003")), QVariant(7.0));
        QVERIFY(balanceOf(code(3)).isNull());
        // No match for a key that differs only in case, is a prefix, is the number 2, or is null.
        QVERIFY(balanceOf(QStringLiteral("p0002")).isNull());
        QVERIFY(balanceOf(QStringLiteral("P000")).isNull());
        QVERIFY(balanceOf(2).isNull());
        QVERIFY(balanceOf(QVariant()).isNull());
        // After the lookups, every row has been fetched: 101 grouped or 102 ordered.
        QCOMPARE(balances.fetchedCount(), ProductCount / 2 + 1 + (balanceOf2 == 5.0));
        balances.close();
    }
    // The grouped query cannot be edited.
    if (sql.contains(QLatin1String("GROUP BY")))
        return; // read-only
    balances.open();
    balances.setRecNo(1);
    const QVariant before = balances.rowValue(1, 1);
    balances.edit();
    balances.fieldByName(QStringLiteral("Saldo")).setAsFloat(-1);
    QCOMPARE(balances.fieldByName(QStringLiteral("Saldo")).asFloat(), -1.0);
    // The edited value shows through rowValue as soon as it is written, before any post.
    QCOMPARE(balances.rowValue(1, 1), QVariant(-1.0));
    balances.cancel();
    // cancel() restores the value read before edit.
    QCOMPARE(balances.rowValue(1, 1), before);
    QCOMPARE(balances.fieldByName(QStringLiteral("Saldo")).asFloat(), before.toDouble());
}

void TestDataSets::reopeningShowsWhatChanged_data()
{
    QTest::addColumn<bool>("rewrite");    // else an edit is left unposted
    QTest::addColumn<double>("expected"); // P0004's balance after reopening
    QTest::newRow("table rewritten") << true << 8.0;
    QTest::newRow("edit left unposted") << false << 6.0;
}

void TestDataSets::reopeningShowsWhatChanged()
{
    QFETCH(bool, rewrite);
    QFETCH(double, expected);
    auto database = paradox();
    Query balances(QStringLiteral("QSaldos"), *database);
    balances.sql() << QStringLiteral("SELECT Produto, Saldo FROM Saldos ORDER BY Ordem");
    // The first P0004 row is row 1 (row 0 is P0002), holding 4 × 1.5 = 6.
    const auto balanceOf4 = [&] {
        const int row = balances.locateFirst(QStringLiteral("Produto"), code(4));
        return balances.rowValue(row, 1).toDouble();
    };
    // Reopening unchanged rows gives them again; the first opening read and indexed them all.
    for (int round = 0; round < 2; ++round) {
        balances.open();
        QCOMPARE(balanceOf4(), 6.0);
        // The lookup fetched all 102 rows, in both rounds.
        QCOMPARE(balances.fetchedCount(), ProductCount / 2 + 2);
        balances.close();
    }
    balances.open();
    if (rewrite) {
        // Step 2 changes P0004 to 8. The reopen must read the new rows, not take back the ones
        // kept from before.
        writeBalances(m_folder->path(), 2.0);
    } else {
        balances.setRecNo(1);
        balances.edit();
        // The edit is never posted, so the close drops it and the reopen shows 6 again.
        balances.fieldByName(QStringLiteral("Saldo")).setAsFloat(-1);
    }
    balances.close();
    balances.open();
    QCOMPARE(balanceOf4(), expected);
    // Row 1 is P0004, so this reads the same value by row number.
    QCOMPARE(balances.rowValue(1, 1), QVariant(expected));
}

// Runs the tests without a GUI application. The moc include is needed for the Q_OBJECT class in
// this file.
QTEST_GUILESS_MAIN(TestDataSets)
#include "tst_datasets.moc"
