// The sample catalogue: the same seed gives the same files, and the rows the catalogue tests
// rely on are there, read back through pxlib and through our own reader.
#include "ParadoxCipher.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxTableReader.h"
#include "PxlibTable.h"
#include "SampleCatalogueWriter.h"
#include "SampleEdgeCases.h"
#include "Windows1252.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace tfx;
using namespace tfx::sample;

namespace {

// Maps each regular file directly in the folder, without recursing, to the SHA-256 of its bytes,
// so comparing two maps checks both the set of file names and every file's content.
QMap<QString, QByteArray> hashesOf(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        out[f.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

// A null value gives a null QString, so a null flag column never equals "F" or "T" in the checks
// below.
QString text(const QVariant& v)
{
    // pxlib hands Alpha out as raw Windows-1252 bytes; ours are ASCII or Latin-1 letters.
    return v.isNull() ? QString() : QString::fromLatin1(v.toByteArray());
}

// Matches SQL LIKE with % and _ the way the catalogue's search uses it.
bool like(const QString& value, const QString& pattern)
{
    // Builds an anchored regex one character at a time: % becomes .*, _ becomes exactly one
    // character, and anything else is escaped as a literal. For example, "%12%" becomes .*12.* and
    // matches "CJ1200", while "_2" would match only two-character values ending in 2.
    QString rx;
    for (QChar c : pattern)
        rx += c == QLatin1Char('%')   ? QStringLiteral(".*")
              : c == QLatin1Char('_') ? QStringLiteral(".")
                                      : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(value)
        .hasMatch();
}

// Rows as pxlib returns them. Products are keyed by column 0, so iterating them walks the codes in
// sorted order. Movements and price rows keep the file's physical order.
struct Catalogue
{
    QMap<QString, QVariantList> products; // by Produto
    QList<QVariantList> movements;
    QList<QVariantList> priceRows;
};

// Opens the three sample tables in the folder with pxlib. A duplicate product code would keep only
// the last row for that code.
Catalogue readWithPxlib(const QString& folder)
{
    Catalogue c;
    PxlibTable products(folder + QStringLiteral("/Cad_Produtos.DB"));
    for (const QVariantList& row : products.rows())
        c.products[text(row[0])] = row;
    c.movements = PxlibTable(folder + QStringLiteral("/Estoque.DB")).rows();
    c.priceRows = PxlibTable(folder + QStringLiteral("/TabelaPrecos.DB")).rows();
    return c;
}

// Produto → total of counted movements; products without a counted one are absent, as in
// the grouped stock query.
QMap<QString, double> stockTotals(const Catalogue& c)
{
    // Only a movement whose column 4 is exactly "F" is summed, using its column 1 as the code and
    // column 3 as the quantity. A "T" flag or a null flag is skipped.
    QMap<QString, double> out;
    for (const QVariantList& m : c.movements) {
        if (text(m[4]) == QLatin1String("F"))
            out[text(m[1])] += m[3].toDouble();
    }
    return out;
}

// Only a product whose column 8 is exactly "F" counts as active, so a "T" flag or a null flag is
// left out before the predicate runs. The std::set keeps the result sorted, so comparisons do not
// depend on map order.
std::set<QString> activeCodes(const Catalogue& c, const std::function<bool(const QVariantList&)>& f)
{
    std::set<QString> out;
    for (const QVariantList& p : c.products) {
        if (text(p[8]) == QLatin1String("F") && f(p))
            out.insert(text(p[0]));
    }
    return out;
}

} // namespace

class TestSampleCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameSeedGivesSameFiles();
    void edgeCaseRowsArePresent();
    void priceTableHasItsTwoRows();
    void photosAreThereWithTheirSizes();
    void passwordProtectsEveryTable();
    void sqlScriptsCarryTheCatalogue_data();
    void sqlScriptsCarryTheCatalogue();
    void ourReaderReadsWhatPxlibReads();

private:
    QTemporaryDir m_dir;
    QString m_folder;
    Catalogue m_catalogue;
};

// QtTest runs this before any test slot. m_catalogue, read here from the default options, is the
// baseline that the later tests compare against. The counts of 300 products and 1500 movements are
// what the SQL test expects too.
void TestSampleCatalogue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("default"));
    SampleCatalogueOptions options;
    options.outputFolder = m_folder;
    SampleCatalogueWriter::write(options);
    m_catalogue = readWithPxlib(m_folder);
    QCOMPARE(m_catalogue.products.size(), 300);
    QCOMPARE(m_catalogue.movements.size(), 1500);
}

void TestSampleCatalogue::sameSeedGivesSameFiles()
{
    SampleCatalogueOptions options;
    options.outputFolder = m_dir.filePath(QStringLiteral("seeded"));
    options.products = 120;
    options.movements = 900;
    options.seed = 7;
    // The second write goes into the same folder. Equal hashes therefore mean the output is
    // byte-for-byte repeatable, not just present.
    SampleCatalogueWriter::write(options);
    const auto first = hashesOf(options.outputFolder);
    SampleCatalogueWriter::write(options);
    QCOMPARE(hashesOf(options.outputFolder), first);

    // Changing only the seed must change the generated product and movement tables.
    options.seed = 8;
    SampleCatalogueWriter::write(options);
    const auto other = hashesOf(options.outputFolder);
    QVERIFY(other[QStringLiteral("Cad_Produtos.DB")] != first[QStringLiteral("Cad_Produtos.DB")]);
    QVERIFY(other[QStringLiteral("Estoque.DB")] != first[QStringLiteral("Estoque.DB")]);
    // The fixed rows do not depend on the seed.
    QCOMPARE(other[QStringLiteral("TabelaPrecos.DB")], first[QStringLiteral("TabelaPrecos.DB")]);
    QCOMPARE(other[QStringLiteral("foto-100001.jpg")], first[QStringLiteral("foto-100001.jpg")]);
}

void TestSampleCatalogue::edgeCaseRowsArePresent()
{
    const Catalogue& c = m_catalogue;
    // QMap::value returns an empty list for an unknown code. Indexing into that list would then
    // fail, so each edge code used here must exist among the products.
    auto product = [&](const char* code) { return c.products.value(QString::fromLatin1(code)); };
    const QMap<QString, double> stock = stockTotals(c);
    // An absent code gives NaN rather than 0. NaN never compares equal, so a missing product
    // cannot pass the zeroStock check by accident.
    auto stockOf = [&](const char* code) {
        return stock.value(QString::fromLatin1(code), qQNaN());
    };

    QCOMPARE(stockOf(edge::negativeStock), -3.0);
    QCOMPARE(stockOf(edge::stock1234Point5), 1234.5);
    QCOMPARE(stockOf(edge::cancelledAndNullMovements), 18.0);
    QCOMPARE(stockOf(edge::zeroStock), 0.0);
    QVERIFY(!stock.contains(QString::fromLatin1(edge::onlyCancelledMovements)));
    QVERIFY(!stock.contains(QString::fromLatin1(edge::noMovements)));
    // All three movement cases must occur: a null flag, a "T" flag, and no movement at all for the
    // noMovements product.
    bool anyNullCancelado = false, anyMovementOfNoMovements = false, anyCancelled = false;
    for (const QVariantList& m : c.movements) {
        anyNullCancelado |= m[4].isNull();
        anyCancelled |= text(m[4]) == QLatin1String("T");
        anyMovementOfNoMovements |= text(m[1]) == QLatin1String(edge::noMovements);
    }
    QVERIFY(anyNullCancelado && anyCancelled && !anyMovementOfNoMovements);
    // Only the chosen product goes below zero.
    for (auto it = stock.begin(); it != stock.end(); ++it)
        QVERIFY2(it.value() >= 0 || it.key() == QLatin1String(edge::negativeStock),
                 qPrintable(it.key()));

    // Column 8 is the flag that activeCodes requires to be "F". These products are excluded by it,
    // one with "T" and one with null.
    QCOMPARE(text(product(edge::inactiveWithReference12)[8]), QStringLiteral("T"));
    QCOMPARE(text(product(edge::inactiveDAlva)[8]), QStringLiteral("T"));
    QVERIFY(product(edge::inactiveNull)[8].isNull());

    // Returns a predicate that holds its own copy of the pattern and tests the description in
    // column 1.
    auto descriptionLike = [](const QString& pattern) {
        return [pattern](const QVariantList& p) { return like(text(p[1]), pattern); };
    };
    // Any matching product that is inactive, such as inactiveDAlva, is excluded by activeCodes. So
    // the set holds exactly the active matches.
    QCOMPARE(
        activeCodes(c, descriptionLike(QStringLiteral("%D'ALVA%"))),
        (std::set<QString>{edge::quoteDAlva, edge::quote50PercentDAlva, edge::quote50CmDAlva}));
    // The % after 50 is a wildcard, not a literal percent sign, so any text between "50" and "
    // D'ALVA" satisfies it.
    QCOMPARE(activeCodes(c, descriptionLike(QStringLiteral("%50% D'ALVA%"))),
             (std::set<QString>{edge::quote50PercentDAlva, edge::quote50CmDAlva}));
    QCOMPARE(activeCodes(c, [](const QVariantList& p) { return like(text(p[5]), "%12%"); }),
             (std::set<QString>{edge::reference12InCj1200, edge::referenceExactly12,
                                edge::reference12InRef512B}));
    // The inactive product also contains "12" in column 5. It is absent from the set above only
    // because of the active filter.
    QVERIFY(text(product(edge::inactiveWithReference12)[5]).contains(QLatin1String("12")));

    QVERIFY(product(edge::nullStandardPrice)[3].isNull());
    QCOMPARE(product(edge::nullStandardPrice)[4].toDouble(), 39.90);
    QVERIFY(product(edge::nullSpecialPrice)[4].isNull());
    QCOMPARE(product(edge::zeroPrices)[3], QVariant(0.0));
    QVERIFY(product(edge::nullReference)[5].isNull());
    QVERIFY(product(edge::nullAplicacao)[2].isNull());
    // These are compared as raw pxlib bytes instead of through text(), so the sizes are byte
    // counts.
    QCOMPARE(product(edge::fullWidthTexts)[1].toByteArray().size(), 80);
    QCOMPARE(product(edge::fullWidthTexts)[2].toByteArray().size(), 255);
    QCOMPARE(product(edge::fullWidthTexts)[5].toByteArray().size(), 50);
    // pxlib returns Alpha fields as Windows-1252 bytes, so the expected text is encoded the same
    // way before comparing.
    QCOMPARE(product(edge::mixedCase)[1].toByteArray(),
             *toWindows1252(QStringLiteral("Blusa de Tricô Lilás")));
    QCOMPARE(product("100002")[1].toByteArray(),
             *toWindows1252(QStringLiteral("CALÇA JEANS AZUL TAM 42")));

    // A null unit adds a null QString to the set. That entry does not affect the five membership
    // checks.
    std::set<QString> units;
    for (const QVariantList& p : c.products)
        units.insert(text(p[6]));
    for (const char* unit : {"UN", "PC", "CX", "PAR", "MT"})
        QVERIFY2(units.count(QString::fromLatin1(unit)), unit);
}

void TestSampleCatalogue::priceTableHasItsTwoRows()
{
    const QList<QVariantList>& rows = m_catalogue.priceRows;
    QCOMPARE(rows.size(), 2);
    // Physical order puts the later row first; the index order puts the other one first.
    QVERIFY(rows[1][1].toDateTime() < rows[0][1].toDateTime());
    // "first" means first by date, which is physically the second row.
    const QVariantList& first = rows[1];
    // Tier n lives in a pair of columns: its title at 3 + 2(n-1) and its percent at 4 + 2(n-1).
    // For example, tier 4 reads its title from column 9 and its percent from column 10.
    auto percent = [&](const QVariantList& r, int n) { return r[4 + 2 * (n - 1)]; };
    auto title = [&](const QVariantList& r, int n) {
        return QString::fromLatin1(r[3 + 2 * (n - 1)].toByteArray());
    };
    QCOMPARE(percent(first, 1), QVariant(-10.0));
    QCOMPARE(percent(first, 2), QVariant(0.0));
    QCOMPARE(percent(first, 4), QVariant(15.0));
    for (int n : {3, 5, 6})
        QVERIFY(percent(first, n).isNull());
    QCOMPARE(title(first, 1), QStringLiteral("À vista"));
    QCOMPARE(title(first, 2), QStringLiteral("Cartão"));
    QCOMPARE(title(first, 4), QStringLiteral("Prazo 30d"));
    // The two rows must differ in at least one of the six tier percents.
    int sameTiers = 0;
    for (int n = 1; n <= 6; ++n)
        sameTiers += percent(rows[0], n) == percent(first, n);
    QVERIFY(sameTiers < 6);

    // The named index orders by Inicio, Final: its first record is the first row.
    PxlibTable index(m_folder + QStringLiteral("/TabelaPrecos.XG0"));
    QVERIFY(index.isOpen());
    QCOMPARE(index.fields()[0].name, QByteArray("Inicio"));
    QCOMPARE(index.fields()[1].name, QByteArray("Final"));
    // Column 2 of the index's first record must hold column 0 of the earlier-dated row. This shows
    // the index puts that row first even though the file stores it second.
    QCOMPARE(index.rows().first()[2], first[0]);
}

void TestSampleCatalogue::photosAreThereWithTheirSizes()
{
    // The map keys are the edge product codes. Column 7 holds each product's photo path.
    const QMap<QString, QSize> sizes = {{edge::photo400x300, {400, 300}},
                                        {edge::photo2048x1024UpperCaseJpg, {2048, 1024}},
                                        {edge::photo1000x800Bmp, {1000, 800}},
                                        {edge::photo1024x2048, {1024, 2048}}};
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        const QString path = text(m_catalogue.products[it.key()][7]);
        // The path must be absolute and lie under the generated folder, so QImage loads the file
        // that was just written.
        QVERIFY2(QDir::isAbsolutePath(path) && path.startsWith(m_folder), qPrintable(path));
        QCOMPARE(QImage(path).size(), it.value());
    }
    QVERIFY(text(m_catalogue.products[edge::photo2048x1024UpperCaseJpg][7]).endsWith(".JPG"));
    QVERIFY(text(m_catalogue.products[edge::photo1000x800Bmp][7]).endsWith(".bmp"));
    int without = 0;
    // A product with a null path only counts toward "without". Every other path must exist, except
    // the one for missingPhotoFile, which must not.
    for (const QVariantList& p : m_catalogue.products) {
        if (p[7].isNull()) {
            ++without;
            continue;
        }
        const bool missing = text(p[0]) == QLatin1String(edge::missingPhotoFile);
        QCOMPARE(QFile::exists(text(p[7])), !missing);
    }
    QVERIFY(without > 0);
}

void TestSampleCatalogue::passwordProtectsEveryTable()
{
    SampleCatalogueOptions options;
    options.outputFolder = m_dir.filePath(QStringLiteral("protected"));
    options.password = "segredo";
    SampleCatalogueWriter::write(options);
    const Catalogue c = readWithPxlib(options.outputFolder);
    // Only the product codes are compared, while movements and price rows must match in full, in
    // order. Reading therefore has to decrypt every table to the same data.
    QCOMPARE(c.products.keys(), m_catalogue.products.keys());
    QCOMPARE(c.movements, m_catalogue.movements);
    QCOMPARE(c.priceRows, m_catalogue.priceRows);
    for (const char* table : {"Cad_Produtos", "Estoque", "TabelaPrecos"}) {
        PxlibTable t(options.outputFolder + QLatin1Char('/') + QLatin1String(table) +
                     QStringLiteral(".DB"));
        // Each table's stored key must equal paradox::passwordChecksum of the password used to
        // write it.
        QCOMPARE(t.encryptionKey(), paradox::passwordChecksum("segredo"));
    }
}

void TestSampleCatalogue::sqlScriptsCarryTheCatalogue_data()
{
    // Each data row gives a dialect and the byte form of the accented word expected in that
    // dialect's script.
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QByteArray>("accented"); // "CALÇA" in the script's encoding
    QTest::newRow("firebird") << int(SqlDialect::Firebird)
                              << QByteArray("CAL\xC7"
                                            "A");
    QTest::newRow("postgres") << int(SqlDialect::Postgres)
                              << QByteArray("CAL\xC3\x87"
                                            "A");
}

void TestSampleCatalogue::sqlScriptsCarryTheCatalogue()
{
    QFETCH(int, dialect);
    QFETCH(QByteArray, accented);
    SampleCatalogueOptions options;
    options.outputFolder = m_folder;
    const QString path = m_dir.filePath(QStringLiteral("catalogue.sql"));
    // Every data row writes to the same catalogue.sql, so each run replaces the previous script.
    SampleCatalogueWriter::write(options, path, SqlDialect(dialect));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');

    QMap<QByteArray, int> rows;
    QByteArray table;
    // Firebird emits one INSERT per row. The table name runs from offset 12, just past "INSERT
    // INTO ", up to the next space. For Postgres, the lines between a COPY header and its \.
    // terminator are the data rows, counted under the table name taken from offset 5.
    for (const QByteArray& line : lines) {
        if (dialect == int(SqlDialect::Firebird)) {
            if (line.startsWith("INSERT INTO "))
                ++rows[line.mid(12, line.indexOf(' ', 12) - 12)];
        } else if (line.startsWith("COPY ")) {
            table = line.mid(5, line.indexOf(' ', 5) - 5);
        } else if (line == "\\.") {
            table.clear();
        } else if (!table.isEmpty()) {
            ++rows[table];
        }
    }
    QCOMPARE(rows.value("Cad_Produtos"), 300);
    QCOMPARE(rows.value("Estoque"), 1500);
    QCOMPARE(rows.value("TabelaPrecos"), 2);
    const QByteArray all = lines.join('\n');
    QVERIFY(all.contains(accented));
    // Firebird writes the value as a quoted literal with the apostrophe doubled. Postgres COPY
    // text writes it raw between tab separators.
    QVERIFY(all.contains(dialect == int(SqlDialect::Firebird) ? "'VESTIDO D''ALVA'"
                                                              : "\tVESTIDO D'ALVA\t"));
    QVERIFY(all.contains("PRIMARY KEY (Produto)"));
    QVERIFY(all.contains("CREATE INDEX IX_TabelaPrecos_Vigencia ON TabelaPrecos (Inicio, Final)"));
}

// The engine's own reader (engine/paradox) against pxlib on the sample tables.
void TestSampleCatalogue::ourReaderReadsWhatPxlibReads()
{
    for (const char* table : {"Cad_Produtos", "Estoque", "TabelaPrecos"}) {
        const QString path = m_folder + QLatin1Char('/') + QLatin1String(table) + ".DB";
        // Each table is read twice: once by the engine's own reader and once by pxlib. The row
        // count, an empty warning list and every cell must agree.
        const auto data = paradox::TableReader::read(path);
        QVERIFY(data);
        PxlibTable reference(path);
        const QList<QVariantList> expected = reference.rows();
        QCOMPARE(data->rowCount, qsizetype(expected.size()));
        QVERIFY2(data->warnings.isEmpty(), qPrintable(data->warnings.join('\n')));
        for (qsizetype r = 0; r < data->rowCount; ++r) {
            // The columns are bounded by pxlib's row width, so that row width sets how many of our
            // columns are checked.
            for (int c = 0; c < int(expected[r].size()); ++c) {
                QVariant mine = data->value(c, r);
                QVariant theirs = expected[r][c];
                // Our reader yields QString for text while pxlib yields Windows-1252 bytes.
                // Strings are encoded before comparing so both sides use bytes.
                if (mine.typeId() == QMetaType::QString)
                    mine = *toWindows1252(mine.toString());
                if (mine != theirs)
                    QFAIL(qPrintable(QStringLiteral("%1 row %2 column %3: ours %4, pxlib %5")
                                         .arg(QLatin1String(table))
                                         .arg(r)
                                         .arg(c)
                                         .arg(mine.toString(), theirs.toString())));
            }
        }
    }
    const QString prices = m_folder + QStringLiteral("/TabelaPrecos.DB");
    const auto header = paradox::TableReader::readHeader(prices, paradox::FileKind::Table);
    // Asking for an index on Inicio and Final must pick the XG0 file, whose name is Vigencia.
    const auto index = paradox::chooseIndex(paradox::indexesOf(prices, header), header,
                                            {QStringLiteral("Inicio"), QStringLiteral("Final")});
    QVERIFY(index);
    QVERIFY(index->path.endsWith(QLatin1String("TabelaPrecos.XG0")));
    QCOMPARE(index->name, QByteArray("Vigencia"));
}

QTEST_GUILESS_MAIN(TestSampleCatalogue)
#include "tst_samplecatalogue.moc"
