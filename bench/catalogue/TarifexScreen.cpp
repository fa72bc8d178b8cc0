/*
 * Drives the price lookup grid without a window. The constructor connects the catalogue, opens the
 * price table and sets the grid columns. enter runs a search or a reset on the catalogue, then has
 * firstScreenTexts format the first rows of the model. The readers look cells up by column field
 * name in the model's display text.
 */
#include "TarifexScreen.h"

#include "FirstScreen.h"
#include "MemoryReuse.h"
#include "SampleSettings.h"
#include "Session.h"

namespace tfx::bench {

TarifexScreen::TarifexScreen(const Connect& connect)
    : m_settings(samples::brazilian()), m_catalogue(Session::defaultSession()),
      m_model(m_catalogue.qProdutos(), m_settings)
{
    keepFreedMemoryForReuse(); // as the program does at start-up
    connect(m_catalogue.database1());
    m_catalogue.tTabelaPreco().open();
    QList<GridColumn> columns = designedGridColumns();
    // Tier columns are activated for the catalogue's own tiers before the model takes the column
    // list.
    activateTierColumns(columns, m_catalogue.tiers());
    m_model.setColumns(columns);
}

qint64 TarifexScreen::enter(SearchMode mode, bool reset, const QString& text)
{
    if (reset)
        m_catalogue.reset(mode);
    else
        m_catalogue.search(mode, text);
    return firstScreenTexts(m_model);
}

// Gives an empty string when no column has that field.
QString TarifexScreen::shownText(int row, const QString& field) const
{
    const QList<GridColumn>& columns = m_model.columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].field == field)
            return m_model.data(m_model.index(row, c), Qt::DisplayRole).toString();
    }
    return QString();
}

QString TarifexScreen::firstCode() const
{
    return shownText(0, QStringLiteral("Produto")).trimmed();
}

std::optional<double> TarifexScreen::shownStock(const QString& code) const
{
    for (int r = 0; r < qMin(ScreenRows, m_model.rowCount()); ++r) {
        if (shownText(r, QStringLiteral("Produto")).trimmed() != code)
            continue;
        // Read back as the regional settings wrote it: 1.234,5 in Brazil.
        QString text = shownText(r, QStringLiteral("Estoque"));
        text.remove(m_settings.thousandsSeparator)
            .replace(m_settings.decimalSeparator, QStringLiteral("."));
        bool ok = false;
        const double stock = text.toDouble(&ok);
        return ok ? std::optional(stock) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace tfx::bench
