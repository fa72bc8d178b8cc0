// Grouped sums kept up to date from the changed blocks of a table: after every change another
// program could make (values edited, rows inserted and deleted, blocks split, emptied, appended
// and moved, movements cancelled), the result is exactly what SQLite's GROUP BY over the whole
// table gives, figure for figure and type for type.
#include "ParadoxDriver.h"
#include "ParadoxGroupedSum.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestPasswords.h"
#include "ParadoxTestWriter.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace tfx;
using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

const QString stockSql = QStringLiteral("SELECT Produto, SUM(Quantidade) Estoque\nFROM Estoque\n"
                                        "WHERE Cancelado = 'F'\nGROUP BY Produto");
// The same question in a form the engine leaves to SQLite.
const QString referenceSql = stockSql + QStringLiteral("\nORDER BY Produto");

constexpr int blockCapacity = 6;

// A movements table as a chain of blocks, changed as a management system changes it.
class Movements
{
public:
    Movements(QRandomGenerator& random, PxType quantityType, bool logicalCancelado)
        : m_random(random), m_quantityType(quantityType), m_logical(logicalCancelado)
    {
        for (int b = 0; b < 12; ++b) {
            QList<QVariantList> block;
            for (int r = 0, n = 1 + int(random.bounded(blockCapacity)); r < n; ++r)
                block << row();
            m_blocks << block;
        }
    }

    TestTable table(const QByteArray& password, int changeCount) const
    {
        TestTable t;
        t.fields = {{"Produto", PxType::Alpha, 15},
                    {"Quantidade", m_quantityType, 0},
                    {"Cancelado", m_logical ? PxType::Logical : PxType::Alpha, m_logical ? 0 : 1}};
        for (const auto& block : m_blocks) {
            t.rows << block;
            t.blockRecords << int(block.size());
        }
        t.password = password;
        t.changeCount1 = changeCount;
        return t;
    }

    // One change, chosen at random.
    void change()
    {
        const int kind = int(m_random.bounded(9));
        const int b = int(m_random.bounded(int(m_blocks.size())));
        QList<QVariantList>& block = m_blocks[b];
        const int at = int(m_random.bounded(int(block.size())));
        switch (kind) {
        case 0:
            block[at][1] = quantity();
            break;
        case 1:
            block[at][2] = cancelado();
            break;
        case 2:
            block[at][0] = product();
            break;
        case 3: // a sale in the middle: the block splits when full
            block.insert(at, row());
            if (block.size() > blockCapacity) {
                const QList<QVariantList> second = block.mid(block.size() / 2);
                block.resize(block.size() / 2);
                m_blocks.insert(b + 1, second);
            }
            break;
        case 4: // a movement deleted: an emptied block leaves the chain
            if (m_blocks.size() > 1 || block.size() > 1) {
                block.removeAt(at);
                if (block.isEmpty())
                    m_blocks.removeAt(b);
            }
            break;
        case 5: // a sale at the end, as the management system appends it
        case 6:
            if (m_blocks.last().size() < blockCapacity)
                m_blocks.last() << row();
            else
                m_blocks << QList<QVariantList>{row()};
            break;
        case 7: // blocks relinked in another order
            if (m_blocks.size() > 2)
                m_blocks.swapItemsAt(int(m_random.bounded(int(m_blocks.size()))),
                                     int(m_random.bounded(int(m_blocks.size()))));
            break;
        case 8: // the same rows written again
            break;
        }
    }

private:
    QVariantList row() { return {product(), quantity(), cancelado()}; }

    QVariant product()
    {
        static const QStringList codes = {"001",  "002",  "003",    "abc", "ABC",
                                          "ÁGUA", "agua", "100010", "Z",   "zz"};
        const int n = int(m_random.bounded(int(codes.size()) + 1));
        return n == codes.size() ? QVariant() : QVariant(codes[n]);
    }

    QVariant quantity()
    {
        const int n = int(m_random.bounded(12));
        if (n == 0)
            return QVariant();
        if (m_quantityType == PxType::Short || m_quantityType == PxType::Long)
            return qint64(m_random.bounded(-40, 41));
        switch (n) {
        case 1:
            return 0.1 * double(m_random.bounded(1, 30)); // fractions: added in the rows' order
        case 2:
            return 1e17 + double(m_random.bounded(100)); // whole but beyond exact sums
        case 3:
            return -0.0;
        case 4:
            return 0.5;
        default:
            return double(m_random.bounded(-50, 51));
        }
    }

    QVariant cancelado()
    {
        const int n = int(m_random.bounded(8));
        if (n == 0)
            return QVariant();
        const bool cancelled = n == 1;
        return m_logical ? QVariant(cancelled)
                         : QVariant(cancelled ? QStringLiteral("T") : QStringLiteral("F"));
    }

    QRandomGenerator& m_random;
    PxType m_quantityType;
    bool m_logical;
    QList<QList<QVariantList>> m_blocks;
};

struct Result
{
    QList<Column> columns;
    QList<QVariantList> rows;
};

Result resultOf(Cursor& cursor)
{
    Result r{cursor.columns(), {}};
    QVariantList row;
    while (cursor.next(row))
        r.rows << row;
    return r;
}

// Equal to the bit: a sum must not differ from SQLite's in its last digit, nor in its type.
bool same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

QString differences(const Result& ours, const Result& expected)
{
    if (ours.columns.size() != expected.columns.size())
        return QStringLiteral("column count");
    for (int c = 0; c < ours.columns.size(); ++c) {
        const Column &a = ours.columns[c], &b = expected.columns[c];
        if (a.name != b.name || a.type != b.type || a.size != b.size)
            return QStringLiteral("column %1: %2 %3 %4 against %5 %6 %7")
                .arg(c)
                .arg(a.name, fieldTypeName(a.type))
                .arg(a.size)
                .arg(b.name, fieldTypeName(b.type))
                .arg(b.size);
    }
    if (ours.rows.size() != expected.rows.size())
        return QStringLiteral("%1 rows against %2").arg(ours.rows.size()).arg(expected.rows.size());
    for (int r = 0; r < ours.rows.size(); ++r) {
        for (int c = 0; c < ours.rows[r].size(); ++c) {
            if (!same(ours.rows[r][c], expected.rows[r][c]))
                return QStringLiteral("row %1 column %2: %3 against %4")
                    .arg(r)
                    .arg(c)
                    .arg(QString::number(ours.rows[r][c].toDouble(), 'g', 20),
                         QString::number(expected.rows[r][c].toDouble(), 'g', 20));
        }
    }
    return QString();
}

} // namespace

class TestParadoxGroupedSum : public QObject
{
    Q_OBJECT

private slots:
    void followsEveryChange_data();
    void followsEveryChange();
    void largeTableSummedWhole_data();
    void largeTableSummedWhole();
    void resultReadInParts();
    void statementShapes_data();
    void statementShapes();
};

void TestParadoxGroupedSum::followsEveryChange_data()
{
    QTest::addColumn<int>("quantityType");
    QTest::addColumn<bool>("logicalCancelado");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("real quantities") << int(PxType::Number) << false << QByteArray() << 1u;
    QTest::newRow("money, logical cancelled") << int(PxType::Money) << true << QByteArray() << 2u;
    QTest::newRow("whole quantities") << int(PxType::Short) << false << QByteArray() << 3u;
    QTest::newRow("long quantities, logical") << int(PxType::Long) << true << QByteArray() << 4u;
    QTest::newRow("encrypted") << int(PxType::Number) << false << QByteArray("segredo") << 5u;
    QTest::newRow("real quantities, other changes")
        << int(PxType::Number) << true << QByteArray() << 6u;
}

// Long random sequences of changes, each compared with SQLite's answer over the same file, both
// through the connection and through the sum itself, which must have taken only the changes.
void TestParadoxGroupedSum::followsEveryChange()
{
    QFETCH(int, quantityType);
    QFETCH(bool, logicalCancelado);
    QFETCH(QByteArray, password);
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Estoque.DB"));
    QRandomGenerator random(seed);
    Movements movements(random, PxType(quantityType), logicalCancelado);
    TestPasswords passwords;
    passwords.registered << QString::fromLatin1(password);

    int changeCount = 1;
    writeTable(dir.path(), QStringLiteral("Estoque"), movements.table(password, changeCount));
    auto connection = tfx::paradox::connect(dir.path(), passwords, false);
    const Result first = resultOf(*connection->query(referenceSql));
    GroupedSum sum(*GroupedSumStatement::parse(stockSql), true);
    std::shared_ptr<const TableData> table = TableReader::read(path);
    sum.resultFor(table, first.columns);
    QCOMPARE(sum.lastWork(), GroupedSum::Work::Whole);

    int fromChanges = 0;
    for (int step = 0; step < 300; ++step) {
        for (int n = 1 + int(random.bounded(3)); n > 0; --n)
            movements.change();
        writeTable(dir.path(), QStringLiteral("Estoque"), movements.table(password, ++changeCount));
        const Result expected = resultOf(*connection->query(referenceSql));

        const QString through = differences(resultOf(*connection->query(stockSql)), expected);
        QVERIFY2(through.isEmpty(),
                 qPrintable(
                     QStringLiteral("step %1, through the connection: %2").arg(step).arg(through)));

        table = TableReader::read(path, table.get());
        const auto rows = sum.resultFor(table, expected.columns);
        QVERIFY(rows);
        const QString direct =
            differences(resultOf(*std::make_unique<ResultCursor>(rows)), expected);
        QVERIFY2(direct.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(direct)));
        fromChanges += sum.lastWork() == GroupedSum::Work::Changes;
    }
    // Small tables: a change of more than a quarter of the rows is summed whole.
    QVERIFY2(fromChanges > 150, qPrintable(QString::number(fromChanges)));
}

void TestParadoxGroupedSum::largeTableSummedWhole_data()
{
    QTest::addColumn<int>("quantityType");
    QTest::addColumn<int>("rows");
    QTest::newRow("real quantities, two halves") << int(PxType::Number) << 50000;
    QTest::newRow("whole quantities, two halves") << int(PxType::Long) << 50000;
    QTest::newRow("real quantities, one pass") << int(PxType::Number) << 20000;
}

// A table large enough to be summed on two threads: groups exact in both halves, groups with
// fractions or huge values in one half or in both, a NULL key and rows left out by the
// condition all come out as SQLite adds them, row after row.
void TestParadoxGroupedSum::largeTableSummedWhole()
{
    QFETCH(int, quantityType);
    QFETCH(int, rows);
    const bool whole = PxType(quantityType) == PxType::Long;
    TestTable t;
    t.fields = {{"Produto", PxType::Alpha, 15},
                {"Quantidade", PxType(quantityType), 0},
                {"Cancelado", PxType::Alpha, 1}};
    QRandomGenerator random(7);
    for (int r = 0; r < rows; ++r) {
        const int product = int(random.bounded(40));
        const bool firstHalf = r < rows / 2;
        QVariant quantity = qint64(random.bounded(-20, 21));
        if (!whole) {
            quantity = double(random.bounded(-20, 21));
            if (product % 4 == 1 && firstHalf && r % 97 == 0)
                quantity = 0.1; // not exact in the first half only
            else if (product % 4 == 2 && !firstHalf && r % 89 == 0)
                quantity = 0.3; // in the second half only
            else if (product % 4 == 3 && r % 83 == 0)
                quantity = r % 2 ? 1e17 + double(r % 100) : 0.7; // in both
        }
        t.rows << QVariantList{product == 0 ? QVariant() : QVariant(QString::number(product)),
                               r % 50 == 0 ? QVariant() : quantity,
                               QVariant(r % 7 == 0 ? QStringLiteral("T") : QStringLiteral("F"))};
    }
    QTemporaryDir dir;
    writeTable(dir.path(), QStringLiteral("Estoque"), t);
    TestPasswords passwords;
    auto connection = tfx::paradox::connect(dir.path(), passwords, false);
    const Result expected = resultOf(*connection->query(referenceSql));
    QCOMPARE(expected.rows.size(), 40);

    GroupedSum sum(*GroupedSumStatement::parse(stockSql), true);
    const auto rowsOfSum = sum.resultFor(
        TableReader::read(dir.filePath(QStringLiteral("Estoque.DB"))), expected.columns);
    QVERIFY(rowsOfSum);
    const QString direct =
        differences(resultOf(*std::make_unique<ResultCursor>(rowsOfSum)), expected);
    QVERIFY2(direct.isEmpty(), qPrintable(direct));
    const QString through = differences(resultOf(*connection->query(stockSql)), expected);
    QVERIFY2(through.isEmpty(), qPrintable(through));
}

// A result of thousands of groups makes the cells of a chunk of rows when they are first read.
// Looked up by key before any is read, brought up to date by a sale while its chunks wait, and
// read whole only then, every figure is SQLite's; so are those of the result before the sale,
// read after it.
void TestParadoxGroupedSum::resultReadInParts()
{
    constexpr int products = 5000; // twenty chunks of rows
    TestTable t;
    t.fields = {{"Produto", PxType::Alpha, 15},
                {"Quantidade", PxType::Number, 0},
                {"Cancelado", PxType::Alpha, 1}};
    const auto code = [](int p) { return QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0')); };
    for (int r = 0; r < 3 * products; ++r) {
        const int p = r % products;
        t.rows << QVariantList{p == 0 ? QVariant() : QVariant(code(p)), r % 7 == 0 ? 0.5 : 2.0,
                               QVariant(r % 11 == 0 ? QStringLiteral("T") : QStringLiteral("F"))};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Estoque.DB"));
    writeTable(dir.path(), QStringLiteral("Estoque"), t);
    TestPasswords passwords;
    auto connection = tfx::paradox::connect(dir.path(), passwords, false);
    const Result before = resultOf(*connection->query(referenceSql));
    QCOMPARE(before.rows.size(), products);

    GroupedSum sum(*GroupedSumStatement::parse(stockSql), true);
    auto table = TableReader::read(path);
    const auto first = sum.resultFor(table, before.columns);
    QVERIFY(first);
    for (const int p : {1, 255, 256, 2047, 2048, 4000, products - 1}) {
        const auto row = first->firstRowWith(0, code(p));
        QVERIFY(row && *row >= 0);
        QCOMPARE(first->heldValue(*row, 0).toString(), code(p));
        QVERIFY(same(first->heldValue(*row, 1), before.rows[*row][1]));
    }
    QCOMPARE(first->firstRowWith(0, QStringLiteral("P00000")), qsizetype(-1));
    QCOMPARE(first->firstRowWith(0, QStringLiteral("Z")), qsizetype(-1));

    // A sale of one piece of a product in the middle of a chunk, in place.
    const int sold = products + 3000;
    t.rows[sold][1] = t.rows[sold][1].toDouble() - 1;
    writeTable(dir.path(), QStringLiteral("Estoque"), t);
    const Result after = resultOf(*connection->query(referenceSql));
    table = TableReader::read(path, table.get());
    const auto second = sum.resultFor(table, after.columns);
    QVERIFY(second);
    QCOMPARE(sum.lastWork(), GroupedSum::Work::Changes);
    const QString now = differences(resultOf(*std::make_unique<ResultCursor>(second)), after);
    QVERIFY2(now.isEmpty(), qPrintable(now));
    const QString earlier = differences(resultOf(*std::make_unique<ResultCursor>(first)), before);
    QVERIFY2(earlier.isEmpty(), qPrintable(earlier));
}

void TestParadoxGroupedSum::statementShapes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the stock query") << stockSql << true;
    QTest::newRow("sum first, AS, no WHERE, semicolon")
        << "select sum(quantidade) as total, produto from estoque group by PRODUTO;" << true;
    QTest::newRow("quoted names") << "SELECT \"Produto\", SUM(\"Quantidade\") FROM \"Estoque\" "
                                     "WHERE \"Cancelado\" = 'it''s' GROUP BY \"Produto\""
                                  << true;
    QTest::newRow("ordered") << referenceSql << false;
    QTest::newRow("grouped by another field")
        << "SELECT Produto, SUM(Quantidade) FROM Estoque GROUP BY Cancelado" << false;
    QTest::newRow("two sums") << "SELECT SUM(Quantidade), SUM(Quantidade) FROM Estoque GROUP BY "
                                 "Produto"
                              << false;
    QTest::newRow("another condition")
        << "SELECT Produto, SUM(Quantidade) FROM Estoque WHERE Cancelado <> 'F' GROUP BY Produto"
        << false;
    QTest::newRow("a comment") << "SELECT Produto, SUM(Quantidade) FROM Estoque -- x\n GROUP BY "
                                  "Produto"
                               << false;
    QTest::newRow("COUNT") << "SELECT Produto, COUNT(Quantidade) FROM Estoque GROUP BY Produto"
                           << false;
}

// Only the one shape is answered from kept sums; every other statement is SQLite's.
void TestParadoxGroupedSum::statementShapes()
{
    QFETCH(QString, sql);
    QFETCH(bool, kept);
    const auto statement = GroupedSumStatement::parse(sql);
    QCOMPARE(statement.has_value(), kept);
    if (kept) {
        QCOMPARE(statement->table.toLower(), QStringLiteral("estoque"));
        QCOMPARE(statement->keyField.toLower(), QStringLiteral("produto"));
        QCOMPARE(statement->valueField.toLower(), QStringLiteral("quantidade"));
    }
}

QTEST_GUILESS_MAIN(TestParadoxGroupedSum)
#include "tst_ParadoxGroupedSum.moc"
