// Tables large enough that the reader fingerprints them block by block when read again and orders
// their text in parts: read cell by cell as written, with the ids of their texts in order of
// first appearance, read again after changes in both halves, and ordered as the collation says.
#include "EDBEngineError.h"
#include "ParadoxCipher.h"
#include "ParadoxDriver.h"
#include "ParadoxMappedWrite.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestPasswords.h"
#include "ParadoxTestValues.h"
#include "ParadoxTestWriter.h"
#include "ParadoxTextFold.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <numeric>
#include <random>

using namespace tfx;
using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

// Past the size from which a table read again is fingerprinted block by block, and with more
// distinct texts than ordering keeps in one part.
constexpr int largeRows = 130000;

// A row of the large table. Its text takes thousands of values spread over the whole chain,
// values that only one half holds, NULLs, accents and values alike in their first sixteen bytes.
QVariantList largeRow(int i)
{
    QString text;
    if (i % 7 == 0)
        text = QString();
    else if (i % 13 == 0)
        text = (i < largeRows / 2 ? QStringLiteral("cedo %1") : QStringLiteral("tarde %1")).arg(i);
    else if (i % 5 == 0)
        text = QStringLiteral("Camisa manga longa %1").arg((i * 31) % 900);
    else
        text = QStringLiteral("Peça %1").arg((qint64(i) * 7919) % 6000);
    QByteArray raw(4, 'x');
    raw[0] = char(1 + i % 200);
    raw[1] = char(1 + i % 7);
    return {text, i * 0.25, qint64(i), i % 3 ? QStringLiteral("T") : QStringLiteral("F"), raw};
}

TestTable largeTable(const QByteArray& password, int blockSizeCode, int rows = largeRows)
{
    TestTable t;
    t.fields = {{"Produto", PxType::Alpha, 30},
                {"Qtd", PxType::Number, 0},
                {"N", PxType::Long, 0},
                {"Flag", PxType::Alpha, 1},
                {"Raw", PxType::Bytes, 4}};
    t.password = password;
    t.blockSizeCode = blockSizeCode;
    for (int i = 0; i < rows; ++i)
        t.rows << largeRow(i);
    return t;
}

// The row as the reader hands it out: empty text is NULL.
QString expectedRow(const QVariantList& row)
{
    QVariantList cells = row;
    if (cells[0].toString().isEmpty())
        cells[0] = QVariant();
    return showRow(cells);
}

QString rowOf(const TableData& t, qsizetype r)
{
    QVariantList row;
    for (int c = 0; c < t.header.fields.size(); ++c)
        row << t.value(c, r);
    return showRow(row);
}

// The rows in the order of the first field, a text, by the collation compared value by value:
// NULL first, equal texts in chain order.
std::vector<quint32> collationOrder(const TableData& table)
{
    const ColumnData& c = table.columns[0];
    std::vector<quint32> order(size_t(table.rowCount));
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        if (c.nulls[a] || c.nulls[b])
            return c.nulls[a] > c.nulls[b];
        return compareText(c.text(a), c.text(b)) < 0;
    });
    return order;
}

// Whether `arranged` holds the values of `column` of `table`, row `order[p]` at place p.
bool arrangedAs(const TableData& table, int column, const ColumnData& arranged,
                const std::vector<quint32>& order)
{
    const ColumnData& c = table.columns[size_t(column)];
    for (size_t p = 0; p < order.size(); ++p) {
        const quint32 r = order[p];
        if (arranged.nulls[p] != c.nulls[r])
            return false;
        switch (storageOf(table.header.fields[column].type)) {
        case Storage::Integer:
            if (arranged.ints[p] != c.ints[r])
                return false;
            break;
        case Storage::Real:
            if (arranged.reals[p] != c.reals[r])
                return false;
            break;
        case Storage::Text:
        case Storage::Bytes:
            if (arranged.text(p) != c.text(r))
                return false;
            break;
        case Storage::Blob:
            break;
        }
    }
    return true;
}

// The first row whose cells differ from `rows`, or -1.
qsizetype firstDifference(const TableData& t, const QList<QVariantList>& rows)
{
    if (t.rowCount != rows.size())
        return 0;
    for (qsizetype r = 0; r < t.rowCount; ++r) {
        if (rowOf(t, r) != expectedRow(rows[r]))
            return r;
    }
    return -1;
}

// Whether the ids of a text column come in order of first appearance, from `firstNew` on for
// values the rows before `firstNew` did not hold.
bool idsInOrderOfAppearance(const ColumnData& c, quint32 firstNew)
{
    quint32 next = firstNew;
    for (quint32 id : c.ids) {
        if (id > next)
            return false;
        if (id == next)
            ++next;
    }
    return next == c.values->size();
}

} // namespace

class TestParadoxLargeTable : public QObject
{
    Q_OBJECT

private slots:
    void readWhole_data();
    void readWhole();
    void readSomeFields_data();
    void readSomeFields();
    void damageInTheSecondHalf();
    void writeGoingOnAsTheReadStarts_data();
    void writeGoingOnAsTheReadStarts();
    void orderOfManyTexts();
    void orderOfLongAlikeTexts_data();
    void orderOfLongAlikeTexts();
    void arrangedInOrder();
    void likeOverManyTexts_data();
    void likeOverManyTexts();
};

void TestParadoxLargeTable::readWhole_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("blockSizeCode");
    QTest::newRow("2 KiB blocks") << QByteArray() << 2;
    QTest::newRow("16 KiB blocks") << QByteArray() << 16;
    QTest::newRow("encrypted") << QByteArray("segredo") << 4;
}

void TestParadoxLargeTable::readWhole()
{
    QFETCH(QByteArray, password);
    QFETCH(int, blockSizeCode);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DB");
    TestTable t = largeTable(password, blockSizeCode);
    const QByteArray bytes = buildTable(t).db;
    QVERIFY(bytes.size() > (4 << 20));
    writeFile(path, bytes);

    const auto first = TableReader::read(path);
    const auto fromMemory = TableReader::decode(bytes, path);
    for (const auto& table : {first, fromMemory}) {
        QCOMPARE(firstDifference(*table, t.rows), -1);
        QVERIFY(table->warnings.isEmpty());
        for (int c : {0, 3, 4})
            QVERIFY(idsInOrderOfAppearance(table->columns[size_t(c)], 0));
    }

    // A record changed in each half, each to a text no row held: read again, the unchanged
    // blocks are taken from the version before, whose rows stay as they were.
    const QList<QVariantList> before = t.rows;
    const quint32 known = first->columns[0].values->size();
    const int early = 10, late = largeRows - 10;
    t.rows[early] = {QStringLiteral("nova cedo"), -1.5, qint64(-1), QStringLiteral("F"),
                     QByteArray("abcd")};
    t.rows[late] = {QStringLiteral("nova tarde"), -2.5, qint64(-2), QStringLiteral("T"),
                    QByteArray("efgh")};
    writeFile(path, buildTable(t).db);
    const auto second = TableReader::read(path, first.get());
    QCOMPARE(firstDifference(*second, t.rows), -1);
    QCOMPARE(firstDifference(*first, before), -1);
    const ColumnData& produto = second->columns[0];
    QVERIFY(idsInOrderOfAppearance(produto, known));
    QCOMPARE(produto.ids[size_t(early)], known);
    QCOMPARE(produto.ids[size_t(late)], known + 1);
    for (qsizetype r : {qsizetype(0), qsizetype(largeRows / 2), qsizetype(largeRows - 1)})
        QCOMPARE(produto.ids[size_t(r)], first->columns[0].ids[size_t(r)]);
}

void TestParadoxLargeTable::readSomeFields_data()
{
    QTest::addColumn<FieldSet>("fields");
    QTest::newRow("one text") << FieldSet{true, false, false, false, false};
    QTest::newRow("a text and numbers") << FieldSet{true, true, true, false, false};
    QTest::newRow("the short fields") << FieldSet{false, false, false, true, true};
    QTest::newRow("every field, flagged") << FieldSet(5, true);
}

void TestParadoxLargeTable::readSomeFields()
{
    // Read for the first time, the fields asked for are decoded, side by side when there are
    // several, and hold the rows as written; the others stay empty.
    QFETCH(FieldSet, fields);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DB");
    const TestTable t = largeTable({}, 4);
    writeFile(path, buildTable(t).db);
    const auto table = TableReader::read(path, nullptr, fields);
    QCOMPARE(table->rowCount, qsizetype(largeRows));
    const bool every = std::find(fields.cbegin(), fields.cend(), false) == fields.cend();
    QCOMPARE(table->decodedFields, every ? FieldSet() : fields);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(table->decodes(c), fields[size_t(c)]);
        if (!fields[size_t(c)]) {
            QVERIFY(table->columns[size_t(c)].nulls.empty());
            continue;
        }
        for (qsizetype r = 0; r < table->rowCount; r += 97) {
            QVariantList cells = t.rows[r];
            if (c == 0 && cells[0].toString().isEmpty())
                cells[0] = QVariant();
            QCOMPARE(showRow({table->value(c, r)}), showRow({cells[c]}));
        }
    }
}

void TestParadoxLargeTable::damageInTheSecondHalf()
{
    // A block of the second half links back to a block that is not the one before it: the
    // read fails as a chain walk fails.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DB");
    QByteArray bytes = buildTable(largeTable({}, 2)).db;
    const qint64 headerSize = 0x800, blockSize = 0x800;
    const qint64 blocks = (bytes.size() - headerSize) / blockSize;
    const qint64 damaged = blocks * 3 / 4;
    bytes[headerSize + (damaged - 1) * blockSize + 2] = char(damaged + 5);
    writeFile(path, bytes);
    try {
        TableReader::read(path);
        QFAIL("the damaged table was read");
    } catch (const EDBEngineError& e) {
        QCOMPARE(e.message().section('\n', 0, 0),
                 QStringLiteral("Corrupt file - other than header."));
    }
}

void TestParadoxLargeTable::writeGoingOnAsTheReadStarts_data()
{
    QTest::addColumn<int>("afterMs");
    for (int ms : {2, 4, 6, 8, 10, 12})
        QTest::addRow("%d ms in", ms) << ms;
}

void TestParadoxLargeTable::writeGoingOnAsTheReadStarts()
{
    // Another program changed the table a moment before the read starts, and its write goes on
    // while the table is read, through pages of the file it has mapped and written already: the
    // time stamps moved when the write started and do not move again. It changes the first
    // record and the last together. However long the read takes, it gives both as they were or
    // both as they became, never the first from before and the last from after.
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DB");
    const int rows = 4 * largeRows; // a read that takes longer than a moment
    static const QByteArray bytes = buildTable(largeTable({}, 4, rows)).db;
    writeFile(path, bytes);
    const auto layout = TableReader::read(path);
    const TableHeader& h = layout->header;
    const DecodedBlock& lastBlock = layout->decodedBlocks.back();
    const int lastNumber = int(layout->decodedBlocks.size()); // written in the chain's order
    const qint64 nAt = 30 + 8; // the Long field N, after Produto and Qtd
    const qint64 firstAt = h.blockOffset(1) + 6 + nAt;
    const qint64 lastAt =
        h.blockOffset(lastNumber) + 6 + qint64(lastBlock.count - 1) * h.recordSize + nAt;
    const auto longAt = [&](qint64 at) { return bytes.mid(at, 4).toHex(); };
    QCOMPARE(longAt(firstAt), QByteArray("80000000")); // N of row 0: 0
    QCOMPARE(longAt(lastAt), QByteArray::number(0x80000000u | (rows - 1), 16));
    const qint64 changed = 777777; // N of both rows once the write is done
    const uchar changedBytes[4] = {0x80, 0x0B, 0xDE, 0x31};

    MappedWrite write(path);
    QVERIFY(write.isMapped());
    // Writing a byte of each page over with itself starts the write: the stamps move now.
    QVERIFY(write.start([&](volatile uchar* file) {
        file[firstAt] = file[firstAt];
        file[lastAt] = file[lastAt];
    }));
    write.finishAfter(afterMs, [&](volatile uchar* file) {
        for (int i = 0; i < 4; ++i) {
            file[firstAt + i] = changedBytes[i];
            file[lastAt + i] = changedBytes[i];
        }
    });
    const auto table = TableReader::read(path);
    write.wait();

    const qint64 first = table->value(2, 0).toLongLong();
    const qint64 last = table->value(2, table->rowCount - 1).toLongLong();
    // A write that takes longer than a moment is seen by the stamps it moves as it goes on.
    if (write.outlastedAMoment())
        QSKIP("the write went on for longer than a write of a whole table takes");
    QVERIFY2((first == changed) == (last == changed),
             qPrintable(QStringLiteral("first row %1, last row %2").arg(first).arg(last)));
}

void TestParadoxLargeTable::orderOfManyTexts()
{
    // Thousands of distinct texts, many alike in their first sixteen bytes: rows in the
    // collation's order, NULL first, equal texts in chain order; again once a re-read added
    // texts to the ranks worked out before.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DB");
    TestTable t = largeTable({}, 2);
    writeFile(path, buildTable(t).db);
    auto table = TableReader::read(path);
    for (int round = 0;; ++round) {
        QVERIFY(table->ascendingOrder(0) == collationOrder(*table));
        if (round == 1)
            break;

        t.rows[100] = {QStringLiteral("Camisa manga longa 0 nova"), 0.0, qint64(0),
                       QStringLiteral("F"), QByteArray("abcd")};
        t.rows[largeRows - 100] = {QStringLiteral("Ácido"), 0.0, qint64(0), QStringLiteral("F"),
                                   QByteArray("abcd")};
        writeFile(path, buildTable(t).db);
        table = TableReader::read(path, table.get());
    }
}

void TestParadoxLargeTable::arrangedInOrder()
{
    // The fields of a large table read ahead for a scan in the order of its text are arranged
    // in that order beforehand, split between two threads; again after a re-read that changed
    // a number only, where the arrangements of the version before are taken over and mended.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.DB");
    TestTable t = largeTable({}, 4);
    writeFile(path, buildTable(t).db);
    TextWork work;
    work.ranked = {true, false, false, false, false};
    auto table = TableReader::read(path);
    for (int round = 0;; ++round) {
        table->prepare(work);
        const std::vector<quint32> order = collationOrder(*table);
        for (int c = 0; c < 5; ++c)
            QVERIFY2(arrangedAs(*table, c, table->columnInOrder(0, c), order),
                     qPrintable(QStringLiteral("field %1").arg(c)));
        if (round == 1)
            break;

        t.rows[100][1] = -1.0;
        t.rows[largeRows - 100][1] = -2.0;
        writeFile(path, buildTable(t).db);
        table = TableReader::read(path, table.get());
    }
}

void TestParadoxLargeTable::orderOfLongAlikeTexts_data()
{
    QTest::addColumn<QStringList>("bases");
    QTest::addColumn<int>("numbers"); // each text also with a number from 1 to this
    QTest::newRow("one kind")
        << QStringList{"CAMISA POLO DE VISCOSE BORDADA BRANCA TAMANHO GG MANGA"} << 0;
    // Tens of thousands of texts, folded and ordered on two threads: alike texts in both halves.
    QTest::newRow("two kinds, numbered")
        << QStringList{"CAMISA POLO DE VISCOSE BORDADA BRANCA TAMANHO GG MANGA",
                       "VESTIDO LONGO DE MALHA BORDADA FLORAL TAMANHO PP MANGA"}
        << 100;
}

void TestParadoxLargeTable::orderOfLongAlikeTexts()
{
    // Descriptions of one kind of product: alike in their first 16, 32 or 48 bytes and more,
    // ending there or just past, told apart further on only by letter case or an accent (a
    // letter of two bytes in UTF-8 before the place, one folded). Rows in the collation's order.
    QFETCH(QStringList, bases);
    QFETCH(int, numbers);
    const QStringList tails{"", "0", "1", "10", "A", "a", "Á", "à", " 2", "ÇÃO", "cao"};
    QStringList texts;
    for (const QString& base : bases) {
        QStringList heads;
        for (const int length : {15, 16, 17, 31, 32, 33, 48, 49})
            heads << base.left(length);
        heads << QString(base).replace(QStringLiteral("BORDADA"), QStringLiteral("BORDÁDA"));
        for (const QString& head : heads) {
            for (const QString& tail : tails) {
                texts << head + tail << head.toLower() + tail;
                for (int n = 1; n <= numbers; ++n)
                    texts << QStringLiteral("%1%2 %3").arg(head, tail).arg(n);
            }
        }
    }
    texts << texts.mid(0, 40) << QString() << QString(); // equal texts and NULLs
    std::shuffle(texts.begin(), texts.end(), std::mt19937(7));

    QTemporaryDir dir;
    const QString path = dir.filePath("alike.DB");
    TestTable t;
    t.fields = {{"D", PxType::Alpha, 80}};
    for (const QString& text : texts)
        t.rows << QVariantList{text};
    writeFile(path, buildTable(t).db);
    const auto table = TableReader::read(path);
    QVERIFY(table->ascendingOrder(0) == collationOrder(*table));
}

void TestParadoxLargeTable::likeOverManyTexts_data()
{
    // Patterns whose matches do not hang on folding accents, so that Qt's caseless comparison
    // can tell the rows they keep.
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("flaggedOnly");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("anywhere") << "Produto LIKE '%MANGA LONGA 1%'" << false << "manga longa 1"
                              << QString() << QString();
    QTest::newRow("at the start") << "Produto LIKE 'peÇa 59%'" << false << QString() << "Peça 59"
                                  << QString();
    QTest::newRow("at the end") << "Produto LIKE '%A 7'" << false << QString() << QString()
                                << "a 7";
    QTest::newRow("in the later half")
        << "Produto LIKE '%tarde 12%'" << false << "tarde 12" << QString() << QString();
    QTest::newRow("after an equality")
        << "Flag = 'T' AND Produto LIKE '%cedo 3%'" << true << "cedo 3" << QString() << QString();
}

void TestParadoxLargeTable::likeOverManyTexts()
{
    // Over thousands of distinct texts, every one matched before the rows are kept.
    QFETCH(QString, where);
    QFETCH(bool, flaggedOnly);
    QFETCH(QString, inside);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QTemporaryDir dir;
    const TestTable t = largeTable({}, 4);
    writeFile(dir.filePath("big.DB"), buildTable(t).db);
    QStringList expected;
    for (const QVariantList& row : t.rows) {
        const QString text = row[0].toString();
        if (text.isEmpty() || (flaggedOnly && row[3].toString() != "T"))
            continue;
        if ((inside.isEmpty() || text.contains(inside, Qt::CaseInsensitive)) &&
            (start.isEmpty() || text.startsWith(start, Qt::CaseInsensitive)) &&
            (end.isEmpty() || text.endsWith(end, Qt::CaseInsensitive)))
            expected << show(row[2]);
    }
    QVERIFY(expected.size() > 5);

    TestPasswords passwords;
    auto c = tfx::paradox::connect(dir.path(), passwords, false);
    auto cursor = c->query("SELECT N FROM big WHERE " + where + " ORDER BY N");
    QStringList kept;
    QVariantList row;
    while (cursor->next(row))
        kept << show(row[0]);
    QCOMPARE(kept, expected);
}

QTEST_APPLESS_MAIN(TestParadoxLargeTable)
#include "tst_ParadoxLargeTable.moc"
