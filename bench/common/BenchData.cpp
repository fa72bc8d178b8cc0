/*
 * Builds the sample catalogue of one size once: generated data, exported as Paradox tables and as
 * two SQLite databases, one with primary keys only and one with extra indexes. A stamp of the
 * sizes in the folder lets prepare skip all of it when the same sizes were written before. The
 * Sqlite wrapper throws an Exception carrying SQLite's message on any failed call.
 */
#include "BenchData.h"

#include "Exception.h"
#include "SampleCatalogueGenerator.h"
#include "SampleParadoxExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace tfx::bench {

namespace {

using sample::SampleCatalogueData;

// Tables and columns carry the Paradox field names. The Vigencia index is part of the schema, so
// both databases have it.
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

// Created only in the indexed database.
const char* const indexes = R"(
CREATE INDEX Cad_Produtos_Descricao ON Cad_Produtos (Descricao);
CREATE INDEX Estoque_Produto ON Estoque (Produto, Cancelado, Quantidade);
)";

// Closes the connection when destroyed, including when an exception leaves writeNative early.
class Sqlite
{
public:
    explicit Sqlite(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            fail();
    }
    ~Sqlite() { sqlite3_close(m_db); }

    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            fail();
        return s;
    }
    // Expects SQLITE_DONE, as every statement here is an insert. The reset lets the statement run
    // again, and every loop binds all of its columns anew.
    void step(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            fail();
        sqlite3_reset(s);
    }
    [[noreturn]] void fail() { throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db))); }

private:
    sqlite3* m_db = nullptr;
};

// Empty text is stored as NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed
// when the function returns.
void bindText(sqlite3_stmt* s, int i, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_bind_null(s, i);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindNumber(sqlite3_stmt* s, int i, const std::optional<double>& v)
{
    if (v)
        sqlite3_bind_double(s, i, *v);
    else
        sqlite3_bind_null(s, i);
}

// The old file is removed so each call starts empty. All inserts share one transaction. Extra
// indexes are built after the bulk insert, and ANALYZE runs after the commit to give the planner
// statistics.
void writeNative(const SampleCatalogueData& data, const QString& path, bool withIndexes)
{
    QFile::remove(path);
    Sqlite db(path);
    db.exec(schema);
    db.exec("BEGIN");
    sqlite3_stmt* product = db.prepare("INSERT INTO Cad_Produtos VALUES (?,?,?,?,?,?,?,?,?)");
    for (const auto& p : data.products) {
        bindText(product, 1, p.produto);
        bindText(product, 2, p.descricao);
        bindText(product, 3, p.aplicacao);
        bindNumber(product, 4, p.precoTabela);
        bindNumber(product, 5, p.grosso);
        bindText(product, 6, p.referencia);
        bindText(product, 7, p.unidade);
        bindText(product, 8, p.foto);
        bindText(product, 9, p.inativo);
        db.step(product);
    }
    sqlite3_finalize(product);
    sqlite3_stmt* movement = db.prepare("INSERT INTO Estoque VALUES (?,?,?,?,?)");
    // Movement keys count from 1 in the data's order. Each movement's product code is looked up
    // through its productIndex.
    qint64 lancamento = 0;
    for (const auto& m : data.movements) {
        sqlite3_bind_int64(movement, 1, ++lancamento);
        bindText(movement, 2, data.products[m.productIndex].produto);
        bindText(movement, 3, m.data.toString(Qt::ISODate));
        sqlite3_bind_double(movement, 4, m.quantidade);
        // A zero cancelado is stored as NULL, and any other value as its single character.
        bindText(movement, 5, m.cancelado ? QString(QLatin1Char(m.cancelado)) : QString());
        db.step(movement);
    }
    sqlite3_finalize(movement);
    sqlite3_stmt* price =
        db.prepare("INSERT INTO TabelaPrecos VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const auto& r : data.priceRows) {
        sqlite3_bind_int64(price, 1, r.codigo);
        bindText(price, 2, r.inicio.toString(Qt::ISODate));
        bindText(price, 3, r.final.toString(Qt::ISODate));
        // Six title/percentage pairs at parameters 4 to 15: n = 0 binds 4 and 5, and n = 5 binds
        // 14 and 15.
        for (int n = 0; n < 6; ++n) {
            bindText(price, 4 + 2 * n, r.titulo[n]);
            bindNumber(price, 5 + 2 * n, r.percentual[n]);
        }
        db.step(price);
    }
    sqlite3_finalize(price);
    if (withIndexes)
        db.exec(indexes);
    db.exec("COMMIT");
    db.exec("ANALYZE");
}

} // namespace

QString BenchData::keysOnlyDatabase(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("native-keys.sqlite"));
}

QString BenchData::indexedDatabase(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("native-indexed.sqlite"));
}

void BenchData::prepare(const QString& folder, int products, qint64 movements)
{
    // The sizes written last, so that a kept folder of other sizes is written again.
    const QString stampPath = QDir(folder).filePath(QStringLiteral("bench-sizes.txt"));
    // For example, 100000 products and 2000000 movements give the stamp "100000 2000000".
    const QByteArray sizes = QByteArray::number(products) + ' ' + QByteArray::number(movements);
    QFile stamp(stampPath);
    if (stamp.open(QIODevice::ReadOnly) && stamp.readAll() == sizes) {
        std::printf("catalogue: kept in %s\n", qPrintable(folder));
        return;
    }
    // The read-only handle is closed so the same QFile can be reopened for writing below.
    stamp.close();
    QDir().mkpath(folder);
    QElapsedTimer timer;
    timer.start();
    sample::SampleCatalogueOptions options;
    options.products = products;
    options.movements = movements;
    options.outputFolder = QDir(folder).absolutePath();
    const SampleCatalogueData data = sample::SampleCatalogueGenerator(options).generate();
    sample::SampleParadoxExport::write(data, folder, {});
    writeNative(data, keysOnlyDatabase(folder), false);
    writeNative(data, indexedDatabase(folder), true);
    // The stamp is written only after the Paradox tables and both databases, so an interrupted run
    // leaves no matching stamp and writes everything again.
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate) || stamp.write(sizes) < 0)
        throw Exception(QStringLiteral("Cannot write %1").arg(stampPath));
    stamp.close();
    // The system writes the files out before the first measurement rather than during it.
    ::sync();
    std::printf("catalogue: %d products, %lld movements written to %s in %lld ms\n", products,
                static_cast<long long>(movements), qPrintable(folder),
                static_cast<long long>(timer.elapsed()));
}

} // namespace tfx::bench
