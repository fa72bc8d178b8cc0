#pragma once

#include "ProductSearch.h"
#include "RegionalSettings.h"

#include <array>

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

private:
    RegionalSettings m_settings;
    sqlite3* m_db = nullptr;
    std::array<double, 6> m_percentages{}; // of the first price row
};

} // namespace tfx::bench
