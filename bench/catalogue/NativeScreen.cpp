/*
 * Replays the catalogue screen against the SQLite copy directly. The constructor opens the file
 * read-only and reads the six percentages of the earliest price row. Each enter reloads every
 * stock total into a hash and runs the product query with the catalogue's own filter and order
 * lines. It steps through at most DataSet::FirstFetch rows and formats the first ScreenRows of
 * them. firstCode and shownStock answer only from what the last enter stored.
 */
#include "NativeScreen.h"

#include "CatalogueDeclarations.h"
#include "CurrencyFormat.h"
#include "DataSet.h"
#include "Exception.h"
#include "FirstScreen.h"
#include "NumberPattern.h"
#include "SampleSettings.h"
#include "TierPrices.h"

#include <QFile>
#include <QHash>
#include <optional>
#include <sqlite3.h>

namespace tfx::bench {

namespace {

QString text(sqlite3_stmt* s, int i)
{
    // A NULL column gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

std::optional<double> number(sqlite3_stmt* s, int i)
{
    // NULL is kept apart from zero, so formatCurrency can be handed no value at all.
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(s, i);
}

class Statement
{
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_s, nullptr) != SQLITE_OK)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(m_s); }
    bool step() { return sqlite3_step(m_s) == SQLITE_ROW; }
    sqlite3_stmt* get() const { return m_s; }

private:
    sqlite3_stmt* m_s = nullptr;
};

struct ProductRow
{
    QString produto, descricao, unidade;
    std::optional<double> preco, grosso;
};

} // namespace

NativeScreen::NativeScreen(const QString& path) : m_settings(samples::brazilian())
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // The row with the earliest Inicio is taken, and ties go to the earliest Final; the Vigencia
    // index covers that order.
    Statement first(m_db, QStringLiteral("SELECT Percentual1, Percentual2, Percentual3, "
                                         "Percentual4, Percentual5, Percentual6 FROM "
                                         "TabelaPrecos ORDER BY Inicio, Final LIMIT 1"));
    // With no price row the percentages stay at the zeros set in the header, and a NULL percentage
    // also counts as 0.
    if (first.step()) {
        for (int n = 0; n < 6; ++n)
            m_percentages[size_t(n)] = number(first.get(), n).value_or(0);
    }
}

NativeScreen::~NativeScreen()
{
    sqlite3_close(m_db);
}

qint64 NativeScreen::enter(SearchMode mode, bool reset, const QString& typed)
{
    QHash<QString, double>& stock = m_stock;
    // Both the hash and the shown codes are cleared, so shownStock reflects this enter and no
    // earlier one.
    stock.clear();
    m_shownCodes.clear();
    {
        Statement s(m_db, qEstoqueDeclaration().sql.join(QLatin1Char('\n')));
        // Column 0 is the code and column 1 the total; a later row for the same code overwrites an
        // earlier one.
        while (s.step())
            stock.insert(text(s.get(), 0), sqlite3_column_double(s.get(), 1));
    }
    QStringList lines = qProdutosDeclaration().sql;
    // A reset uses the reset filter and ignores whatever was typed.
    replaceSearchLines(lines, reset ? resetFilterLine() : searchFilterLine(mode, typed),
                       orderLine(mode));
    QList<ProductRow> rows;
    {
        Statement s(m_db, lines.join(QLatin1Char('\n')));
        // Stepping stops after DataSet::FirstFetch rows even when more rows match.
        while (rows.size() < DataSet::FirstFetch && s.step())
            rows.append({text(s.get(), 0), text(s.get(), 1), text(s.get(), 6), number(s.get(), 3),
                         number(s.get(), 4)});
    }
    qint64 characters = 0;
    // Only the first ScreenRows rows are formatted, as many as firstScreenTexts reads from a
    // model.
    for (qsizetype r = 0; r < qMin<qsizetype>(ScreenRows, rows.size()); ++r) {
        const ProductRow& row = rows[r];
        m_shownCodes << row.produto;
        const auto total = stock.constFind(row.produto);
        QStringList cells{row.produto,
                          row.descricao,
                          row.unidade,
                          total == stock.cend()
                              ? QString()
                              : formatNumber(*total, QStringLiteral("#,##0.###"), m_settings),
                          formatCurrency(row.preco, m_settings),
                          formatCurrency(row.grosso, m_settings)};
        // One cell per tier, computed from the price, or from 0 when the price is missing.
        for (double q : m_percentages)
            cells << formatCurrency(tierPrice(row.preco.value_or(0), q), m_settings);
        for (const QString& cell : cells)
            characters += cell.size();
    }
    return characters;
}

std::optional<double> NativeScreen::shownStock(const QString& code) const
{
    // The code must be on the last screen and must also have a stock total; otherwise the cell
    // counts as empty.
    if (!m_shownCodes.contains(code) || !m_stock.contains(code))
        return std::nullopt;
    return m_stock.value(code);
}

} // namespace tfx::bench
