#pragma once

#include "Catalogue.h"
#include "ProductGridModel.h"
#include "RegionalSettings.h"

#include <functional>
#include <optional>

namespace tfx::bench {

// The price lookup screen's road from Enter to its first screen of rows, without the window:
// the catalogue over a Paradox folder or a server, and the grid's model over the product query.
class TarifexScreen
{
public:
    // Points the catalogue's connection at its tables, as a connection profile does.
    using Connect = std::function<void(Database&)>;

    // Connected, with the price table open as start-up leaves it; nothing else read yet.
    explicit TarifexScreen(const Connect& connect);

    // The search (or the reset of entering a box), then the grid's texts of the first rows.
    qint64 enter(SearchMode mode, bool reset, const QString& text);

    // The code of the first product on the screen, and the stock the screen shows for a product
    // among its first rows (none when the cell is empty or the product is not there).
    QString firstCode() const;
    std::optional<double> shownStock(const QString& code) const;

private:
    QString shownText(int row, const QString& field) const;

    RegionalSettings m_settings;
    Catalogue m_catalogue;
    ProductGridModel m_model;
};

} // namespace tfx::bench
