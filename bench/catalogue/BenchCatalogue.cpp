/*
 * Builds the benchmark catalogue once for each pair of sizes. prepare generates the sample data,
 * writes it as Paradox tables and as a SQLite database, and then writes the sizes to a stamp file,
 * so a later call with the same sizes returns at once. writeSqlite rebuilds the database from
 * nothing: it creates the schema and fills the three tables inside one transaction through Writer.
 * Writer's insert pulls rows from a callback until the callback returns false. Writer turns every
 * SQLite failure into an Exception that carries the library's own message.
 */
#include "BenchCatalogue.h"

#include "Exception.h"
#include "SampleCatalogueGenerator.h"
#include "SampleParadoxExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace tfx::bench {

namespace {

using sample::SampleCatalogueData;

// The Paradox tables' keys and their index on Inicio, Final; nothing more.
const char* const schema = R"(
CREATE TABLE Cad_Produtos (Produto TEXT PRIMARY KEY, Descricao TEXT, Aplicacao TEXT,
    Preco_Tabela REAL, Grosso REAL, Referencia TEXT, Unidade TEXT, Foto TEXT, Inativo TEXT);
CREATE TABLE Estoque (Lancamento INTEGER PRIMARY KEY, Produto TEXT, Data TEXT,
    Quantidade REAL, Cancelado TEXT);
CREATE TABLE TabelaPrecos (Codigo INTEGER PRIMARY KEY, Inicio TEXT, Final TEXT,
    Titulo1 TEXT, Percentual1 REAL, Titulo2 TEXT, Percentual2 REAL, Titulo3 TEXT,
    Percentual3 REAL, Titulo4 TEXT, Percentual4 REAL, Titulo5 TEXT, Percentual5 REAL,
    Titulo6 TEXT, Percentual6 REAL);
CREATE INDEX Vigencia ON TabelaPrecos (Inicio, Final);
)";

class Writer
{
public:
    explicit Writer(const QString& path)
    {
        // sqlite3_open fills in m_db even when it fails, so fail() can read the error message from
        // it.
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            fail();
    }
    ~Writer() { sqlite3_close(m_db); }

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    // Inserts rows of `columns` values: QString, double, qint64 or null.
    void insert(const char* sql, int columns, const std::function<bool(QVariantList&)>& next)
    {
        sqlite3_stmt* s = nullptr;
        // The statement is prepared once and reused for every row through sqlite3_reset.
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            fail();
        QVariantList row;
        // next must leave at least `columns` values in row, because row keeps whatever it held
        // before and is indexed without a check.
        while (next(row)) {
            for (int c = 0; c < columns; ++c) {
                const QVariant& v = row[c];
                // The bound type follows the QVariant. Null becomes NULL, Double becomes REAL and
                // LongLong becomes INTEGER; anything else, a QString for example, is bound as
                // UTF-8 text. So qint64(movement) binds as an integer and p.produto as text.
                if (v.isNull()) {
                    sqlite3_bind_null(s, c + 1);
                } else if (v.typeId() == QMetaType::Double) {
                    sqlite3_bind_double(s, c + 1, v.toDouble());
                } else if (v.typeId() == QMetaType::LongLong) {
                    sqlite3_bind_int64(s, c + 1, v.toLongLong());
                } else {
                    const QByteArray text = v.toString().toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text`
                    // dies at the end of this iteration, before the step runs.
                    sqlite3_bind_text(s, c + 1, text.constData(), int(text.size()),
                                      SQLITE_TRANSIENT);
                }
            }
            // An INSERT returns no row, so any result other than SQLITE_DONE is an error, for
            // instance a duplicate primary key.
            if (sqlite3_step(s) != SQLITE_DONE)
                fail();
            // The reset allows the statement to run again; the next row overwrites the binding of
            // every column.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }

private:
    // Being noreturn lets every caller treat fail() as the end of its path.
    [[noreturn]] void fail() { throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3* m_db = nullptr;
};

// A missing value becomes a null QVariant, which Writer binds as NULL; a present value becomes a
// Double and binds as REAL.
QVariant optional(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

void writeSqlite(const SampleCatalogueData& data, const QString& path)
{
    // The old file is removed first so that the CREATE TABLE statements in the schema do not meet
    // existing tables.
    QFile::remove(path);
    Writer db(path);
    // A crash without a journal can leave a broken file, but prepare writes its stamp only after
    // this function finishes, so the next run rebuilds the file.
    db.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    db.exec(schema);
    // All the inserts share one transaction instead of each INSERT committing on its own.
    db.exec("BEGIN");
    // next walks the products here and is set back to zero for the price rows further down.
    qsizetype next = 0;
    db.insert("INSERT INTO Cad_Produtos VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", 9,
              [&](QVariantList& row) {
                  if (next == data.products.size())
                      return false;
                  const sample::SampleProduct& p = data.products[next++];
                  row = {p.produto,          p.descricao,  p.aplicacao, optional(p.precoTabela),
                         optional(p.grosso), p.referencia, p.unidade,   p.foto,
                         p.inativo};
                  return true;
              });
    // movement is incremented before the row is built, so Lancamento numbers start at 1: the first
    // movement gets key 1.
    size_t movement = 0;
    db.insert("INSERT INTO Estoque VALUES (?, ?, ?, ?, ?)", 5, [&](QVariantList& row) {
        if (movement == data.movements.size())
            return false;
        const sample::SampleMovement& m = data.movements[movement++];
        // The code is looked up through productIndex, so Estoque.Produto matches a key in
        // Cad_Produtos. A zero Cancelado is stored as NULL; any other value is stored as a
        // one-letter string.
        row = {qint64(movement), data.products[m.productIndex].produto,
               m.data.toString(Qt::ISODate), m.quantidade,
               m.cancelado ? QVariant(QString(QLatin1Char(m.cancelado))) : QVariant()};
        return true;
    });
    next = 0;
    db.insert(
        "INSERT INTO TabelaPrecos VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", 15,
        [&](QVariantList& row) {
            if (next == data.priceRows.size())
                return false;
            const sample::SamplePriceRow& r = data.priceRows[next++];
            // Three fixed columns plus the six title and percentage pairs make 3 + 12 = 15 values,
            // one for each placeholder.
            row = {qint64(r.codigo), r.inicio.toString(Qt::ISODate), r.final.toString(Qt::ISODate)};
            for (int n = 0; n < 6; ++n)
                row << r.titulo[n] << optional(r.percentual[n]);
            return true;
        });
    db.exec("COMMIT");
}

} // namespace

QString BenchCatalogue::sqlitePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("native.sqlite"));
}

void BenchCatalogue::prepare(const QString& folder, int products, qint64 movements)
{
    // The stamp holds the two sizes separated by a space, for example "5000 200000", and is
    // compared byte for byte.
    const QString stampPath = QDir(folder).filePath(QStringLiteral("bench-sizes.txt"));
    const QByteArray sizes = QByteArray::number(products) + ' ' + QByteArray::number(movements);
    QFile stamp(stampPath);
    // Only a stamp that matches skips the work. A missing stamp fails to open, and different sizes
    // fail the comparison.
    if (stamp.open(QIODevice::ReadOnly) && stamp.readAll() == sizes)
        return;
    // The stamp is closed here so it can be reopened for writing once both writers have finished.
    stamp.close();

    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(folder);
    sample::SampleCatalogueOptions options;
    options.products = products;
    options.movements = movements;
    options.outputFolder = folder;
    const SampleCatalogueData data = sample::SampleCatalogueGenerator(options).generate();
    sample::SampleParadoxExport::write(data, folder, QByteArray());
    writeSqlite(data, sqlitePath(folder));
    // The stamp is written last, so only a run in which both writers finished marks the folder as
    // done.
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate) || stamp.write(sizes) < 0)
        throw Exception(QStringLiteral("Cannot write %1").arg(stampPath));
    // elapsed() is in milliseconds; dividing by 1000.0 gives seconds, printed with one decimal.
    std::printf("Wrote the catalogue (%d products, %lld movements) into %s in %.1f s\n\n", products,
                static_cast<long long>(movements), qPrintable(folder), timer.elapsed() / 1000.0);
}

} // namespace tfx::bench
