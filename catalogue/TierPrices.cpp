/*
 * Tier price arithmetic, for example 89.90 at -10 %: 89.90 × -10 ÷ 100 + 89.90 = 80.91.
 */
#include "TierPrices.h"

namespace tfx {

double tierPrice(double standardPrice, double percentage)
{
    const long double p = standardPrice;
    const long double q = percentage;
    return static_cast<double>(p * q / 100.0L + p);
}

} // namespace tfx
