// Ten thousand searches and resets in a row on the 100,000-product catalogue, typed into the
// price lookup window as a clerk would, with the photo window opened and closed every 100th:
// every result as tarifex-sql reads it in a process of its own, no error box, resident memory
// flat, and no file descriptor or window left behind.

#include "Application.h"
#include "DataSet.h"
#include "LookupScreen.h"
#include "ProcessResources.h"
#include "ProductGrid.h"
#include "Session.h"
#include "SqlTool.h"
#include "TierPrices.h"
#include "UiTestSupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace tfx;
using namespace tfx::reliability;

namespace {

constexpr int Operations = 10000;
constexpr int PhotoEvery = 100;
constexpr int WarmUp = 500;
// Resident memory may grow this much after the warm-up; a leak of one row set per search
// would pass it within a few hundred searches.
constexpr qint64 FlatMemoryBytes = 64 << 20;

// The texts a clerk types, by box; each is searched in turn, a reset between two searches.
constexpr int TextsPerBox = 6;
const char* const DescriptionTexts[TextsPerBox] = {
    "BERMUDA JEANS", "CAMISA POLO", "VESTIDO", "D'ALVA", "TAM 12", "CALÇA SOCIAL PRETA"};
const char* const CodeTexts[TextsPerBox] = {"100050", "150000",       "199999",
                                            "100001", "no such code", ""};
const char* const ReferenceTexts[TextsPerBox] = {"CJ-12", "BE-25", "SA-1", "VE-99", "%", "TE-4"};

const char* const Boxes[] = {"EDescricao", "EAplicacao", "EReferencia"};
const char* const Columns[] = {"Descricao", "Produto", "Referencia"};

// The product query a search or reset should run, written out here, not taken from the
// catalogue's own search lines.
QString expectedSql(int box, const QString* text)
{
    QString filter = QStringLiteral("1 = 1");
    if (text) {
        QString quoted = *text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        filter = box == 1
                     ? QStringLiteral("Produto = '%1'").arg(quoted)
                     : QStringLiteral("%1 LIKE '%%2%'").arg(QLatin1String(Columns[box]), quoted);
    }
    return QStringLiteral("SELECT Produto, Descricao, Aplicacao, Preco_Tabela, Grosso, "
                          "Referencia, Unidade, Foto FROM Cad_Produtos WHERE Inativo = 'F' AND "
                          "%1 ORDER BY %2")
        .arg(filter, QLatin1String(Columns[box]));
}

// One row as the window should hold it: code, standard price, stock, as tarifex-sql prints them.
struct ExpectedRow
{
    QString produto;
    QString precoTabela;
    QString estoque;
};

QString printed(const QVariant& value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15);
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchesAndResets();

private:
    const QList<ExpectedRow>& expected(int box, const QString* text);
    void checkRows(int operation, const QList<ExpectedRow>& rows, bool wholeResult);

    QTemporaryDir m_temp;
    QString m_catalogue;
    QHash<QString, QString> m_stock; // product code -> counted stock, as printed
    QList<double> m_percentages;     // the price row's, a null one read as 0
    QHash<QString, QList<ExpectedRow>> m_expected;
    LookupScreen m_screen;
};

void TestSoak::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_catalogue = m_temp.filePath(QStringLiteral("catalogue"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(uitest::generateSampleCatalogue(
        m_catalogue, {QStringLiteral("--products"), QStringLiteral("100000"),
                      QStringLiteral("--movements"), QStringLiteral("2000000")}));
    for (const QStringList& row :
         SqlTool::rows(m_catalogue, QStringLiteral("SELECT Produto, SUM(Quantidade) FROM Estoque "
                                                   "WHERE Cancelado = 'F' GROUP BY Produto")))
        m_stock.insert(row.value(0), row.value(1));
    QVERIFY(m_stock.size() > 50000);
    const QList<QStringList> priceRows = SqlTool::rows(
        m_catalogue, QStringLiteral("SELECT Percentual1, Percentual2, Percentual3, Percentual4, "
                                    "Percentual5, Percentual6 FROM TabelaPrecos "
                                    "ORDER BY Inicio, Final"));
    QVERIFY(!priceRows.isEmpty());
    for (const QString& percentage : priceRows.first())
        m_percentages << percentage.toDouble();
    // Every result the round below asks for, before the clock of the round starts.
    const char* const* texts[] = {DescriptionTexts, CodeTexts, ReferenceTexts};
    for (int box = 0; box < 3; ++box) {
        expected(box, nullptr);
        for (int t = 0; t < TextsPerBox; ++t) {
            const QString text = QString::fromUtf8(texts[box][t]);
            expected(box, &text);
        }
    }
    qInfo("catalogue written and read by tarifex-sql in %lld ms", qint64(clock.elapsed()));

    Session::defaultSession().addPassword(QStringLiteral("2718203"));
    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(m_catalogue));
}

void TestSoak::cleanupTestCase()
{
    m_screen.close();
}

const QList<ExpectedRow>& TestSoak::expected(int box, const QString* text)
{
    const QString sql = expectedSql(box, text);
    auto it = m_expected.find(sql);
    if (it == m_expected.end()) {
        QList<ExpectedRow> rows;
        for (const QStringList& row : SqlTool::rows(m_catalogue, sql))
            rows.append({row.value(0), row.value(3), m_stock.value(row.value(0))});
        it = m_expected.insert(sql, rows);
    }
    return *it;
}

// The rows the data set has fetched (all of them when `wholeResult`) against the expectation:
// code, standard price, stock and the six tier prices, and the grid in step with the data set.
void TestSoak::checkRows(int operation, const QList<ExpectedRow>& rows, bool wholeResult)
{
    DataSet& products = m_screen.products();
    if (wholeResult || rows.size() <= DataSet::FirstFetch) {
        products.fetchAll();
        QCOMPARE(products.fetchedCount(), rows.size());
    }
    const int checked = qMin(products.fetchedCount(), int(rows.size()));
    QVERIFY2(checked > 0 || rows.isEmpty(), qPrintable(QString::number(operation)));
    const int produto = products.fieldByName(QStringLiteral("Produto")).index();
    const int preco = products.fieldByName(QStringLiteral("Preco_Tabela")).index();
    const int estoque = products.fieldByName(QStringLiteral("Estoque")).index();
    const int preco01 = products.fieldByName(QStringLiteral("Preco01")).index();
    for (int r = 0; r < checked; ++r) {
        const ExpectedRow& want = rows[r];
        const QString where = QStringLiteral("operation %1, row %2").arg(operation).arg(r);
        QCOMPARE(products.rowValue(r, produto).toString(), want.produto);
        QVERIFY2(printed(products.rowValue(r, preco)) == want.precoTabela, qPrintable(where));
        QVERIFY2(printed(products.rowValue(r, estoque)) == want.estoque, qPrintable(where));
        const double p = want.precoTabela.toDouble();
        for (int n = 0; n < TierCount; ++n) {
            const double tier = products.rowValue(r, preco01 + n).toDouble();
            const double wantTier = p * m_percentages[n] / 100 + p;
            QVERIFY2(std::abs(tier - wantTier) <= 1e-9 * std::max(1.0, std::abs(wantTier)),
                     qPrintable(where));
        }
    }
    QCOMPARE(m_screen.grid()->model()->rowCount(), products.fetchedCount());
    QCOMPARE(m_screen.grid()->currentIndex().row(), products.recNo());
}

void TestSoak::searchesAndResets()
{
    m_screen.open();
    QLineEdit* boxes[3];
    for (int b = 0; b < 3; ++b)
        boxes[b] = m_screen.box(Boxes[b]);
    QCOMPARE(QApplication::focusWidget(), boxes[0]);
    QCOMPARE(m_screen.takeErrors(), QStringList());
    checkRows(-1, expected(0, nullptr), false);

    // What the warm-up leaves is the baseline: the first photo window, for one, loads caches
    // that stay for the life of the process (Qt's MIME database keeps a file open).
    const qint64 startMemory = ProcessResources::residentBytes();
    qint64 warmMemory = 0;
    int descriptors = 0;
    int windows = 0;
    QElapsedTimer clock;
    clock.start();

    // The clerk's round: a search in a box, then Tab to the next box, whose entry resets the
    // list; from the reference box Tab passes the grid on the way back to the description box.
    int box = 0;
    for (int operation = 0; operation < Operations; ++operation) {
        const bool search = operation % 2 == 0;
        const int round = operation / 6;
        QString text;
        if (search) {
            const char* const* texts = box == 0   ? DescriptionTexts
                                       : box == 1 ? CodeTexts
                                                  : ReferenceTexts;
            text = QString::fromUtf8(texts[round % TextsPerBox]);
            boxes[box]->setText(text);
            QTest::keyClick(boxes[box], Qt::Key_Return);
        } else {
            QTest::keyClick(boxes[box], Qt::Key_Tab);
            if (box == 2)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            box = (box + 1) % 3;
            QCOMPARE(QApplication::focusWidget(), boxes[box]);
        }
        QCOMPARE(m_screen.takeErrors(), QStringList());
        const bool photo = (operation + 1) % PhotoEvery == 0;
        checkRows(operation, expected(box, search ? &text : nullptr), photo);
        if (photo) {
            DataSet& products = m_screen.products();
            products.setRecNo(operation / PhotoEvery % qMax(1, products.fetchedCount()));
            QString title;
            QVERIFY(m_screen.photoCommand([&](QWidget* modal) { title = modal->windowTitle(); }));
            QCOMPARE(title, QStringLiteral("FFotoProduto"));
            QCOMPARE(m_screen.takeErrors(), QStringList());
        }
        if (operation + 1 == WarmUp) {
            warmMemory = ProcessResources::residentBytes();
            descriptors = ProcessResources::openFileDescriptors();
            windows = int(QApplication::topLevelWidgets().size());
        }
    }

    const qint64 elapsed = clock.elapsed();
    const qint64 endMemory = ProcessResources::residentBytes();
    const int descriptorsAfter = ProcessResources::openFileDescriptors();
    qInfo("soak: %d searches and resets in %.1f s (%.1f ms each), photo window %d times",
          Operations, elapsed / 1000.0, double(elapsed) / Operations, Operations / PhotoEvery);
    qInfo("soak: resident memory %lld MB at the start, %lld MB after %d operations, %lld MB at "
          "the end; peak %lld MB",
          startMemory >> 20, warmMemory >> 20, WarmUp, endMemory >> 20,
          ProcessResources::peakResidentBytes() >> 20);
    qInfo("soak: after %d operations %d file descriptors and %d top-level windows, at the end "
          "%d and %d",
          WarmUp, descriptors, windows, descriptorsAfter,
          int(QApplication::topLevelWidgets().size()));
    QVERIFY2(endMemory - warmMemory < FlatMemoryBytes,
             qPrintable(QStringLiteral("grew by %1 MB").arg((endMemory - warmMemory) >> 20)));
    QCOMPARE(descriptorsAfter, descriptors);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soak.moc"
