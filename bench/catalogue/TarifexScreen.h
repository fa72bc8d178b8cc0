#pragma once

#include "Catalogue.h"
#include "ProductGridModel.h"
#include "RegionalSettings.h"

namespace tfx::bench {

// The price lookup screen's road from Enter to its first screen of rows, without the window:
// the catalogue over a Paradox folder, and the grid's model over the product query.
class TarifexScreen
{
public:
    // Connected, with the price table open as start-up leaves it; nothing else read yet.
    explicit TarifexScreen(const QString& folder);

    // The search (or the reset of entering a box), then the grid's texts of the first rows.
    qint64 enter(SearchMode mode, bool reset, const QString& text);

private:
    RegionalSettings m_settings;
    Catalogue m_catalogue;
    ProductGridModel m_model;
};

} // namespace tfx::bench
