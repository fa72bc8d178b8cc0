#pragma once

#include "ProductSearch.h"
#include "RegionalSettings.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <optional>

struct sqlite3;

namespace tfx::bench {

// The same road in native SQLite, as a program written straight against it would take it: the
// same two statements, the stock totals kept in a hash, the first rows of the product query
// stepped, priced and formatted.
class NativeScreen
{
public:
    explicit NativeScreen(const QString& path);
    ~NativeScreen();

    qint64 enter(SearchMode mode, bool reset, const QString& text);

    // As TarifexScreen's.
    QString firstCode() const { return m_shownCodes.value(0); }
    std::optional<double> shownStock(const QString& code) const;

private:
    RegionalSettings m_settings;
    sqlite3* m_db = nullptr;
    std::array<double, 6> m_percentages{}; // of the first price row
    QStringList m_shownCodes;              // of the last screen, in order
    QHash<QString, double> m_stock;        // of the last Enter
};

} // namespace tfx::bench
