#pragma once

#include "ProductSearch.h"

#include <QList>
#include <QStringList>

namespace tfx::bench {

// One way of pressing Enter the benchmark measures.
struct Scenario
{
    const char* name;
    SearchMode mode;
    bool reset;
    QStringList texts; // the first typed twice over; the others once each
};

// A description search, a code search and the reset of entering a box.
const QList<Scenario>& scenarios();

} // namespace tfx::bench
