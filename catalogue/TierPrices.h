#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tfx {

// A price tier of the price row: its title and percentage (null: the tier is inactive).
struct Tier
{
    QString title;
    std::optional<double> percentage;
    bool active() const { return percentage.has_value(); }
};

constexpr int TierCount = 6;

// The price of a tier: p × q ÷ 100 + p, taken in extended precision and rounded to a double
// only at the end; nothing is rounded to currency units.
double tierPrice(double standardPrice, double percentage);

} // namespace tfx
