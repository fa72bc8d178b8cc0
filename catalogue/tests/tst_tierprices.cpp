// Tier prices in extended precision.

#include "TierPrices.h"

#include <QtTest>
#include <cmath>
#include <gmpxx.h>

using namespace tfx;

namespace {
// The double nearest to an exact rational (ties are not expected in these cases).
double nearestDouble(const mpq_class& exact)
{
    // mpq_get_d truncates, so the nearest double is this value or one of its two neighbours; each
    // candidate is measured by its exact rational distance from the target.
    const double truncated = mpq_get_d(exact.get_mpq_t());
    double best = truncated;
    mpq_class bestError = abs(mpq_class(truncated) - exact);
    for (double candidate :
         {std::nextafter(truncated, INFINITY), std::nextafter(truncated, -INFINITY)}) {
        const mpq_class error = abs(mpq_class(candidate) - exact);
        // A strict comparison keeps the earlier candidate on an equal distance, which only matters
        // in the ties the cases avoid.
        if (error < bestError) {
            bestError = error;
            best = candidate;
        }
    }
    return best;
}
} // namespace

// Qt Test pairs each slot with its _data slot: the _data slot declares columns and rows, and the
// test slot runs once per row and takes the row's values with QFETCH.
class TestTierPrices : public QObject
{
    Q_OBJECT

private slots:
    void documentedCases_data();
    void documentedCases();
    void extendedPrecisionMatchesExact_data();
    void extendedPrecisionMatchesExact();
};

void TestTierPrices::documentedCases_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("percentage");
    QTest::addColumn<double>("expected");
    // Each expected value is exactly representable, for example 50 * 10 / 100 + 50 = 55.
    QTest::newRow("plus 10%") << 50.0 << 10.0 << 55.0;
    QTest::newRow("minus 20%") << 50.0 << -20.0 << 40.0;
    QTest::newRow("zero percent") << 50.0 << 0.0 << 50.0;
    QTest::newRow("null price reads 0") << 0.0 << 15.0 << 0.0;
    // 19.9 * -100 / 100 + 19.9 is exactly zero as a rational, so the result must come out as 0.
    QTest::newRow("minus 100%") << 19.9 << -100.0 << 0.0;
}

void TestTierPrices::documentedCases()
{
    QFETCH(double, price);
    QFETCH(double, percentage);
    QFETCH(double, expected);
    QCOMPARE(tierPrice(price, percentage), expected);
}

void TestTierPrices::extendedPrecisionMatchesExact_data()
{
    // Prices and percentages where plain double arithmetic misses the nearest double.
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("percentage");
    QTest::newRow("912.63 -72") << 912.63 << -72.0;
    QTest::newRow("84.91 18.1") << 84.91 << 18.1;
    QTest::newRow("815.16 -93.56") << 815.16 << -93.56;
    QTest::newRow("157.23 -95.5") << 157.23 << -95.5;
    QTest::newRow("856.74 73.54") << 856.74 << 73.54;
    QTest::newRow("517.85 -51.59") << 517.85 << -51.59;
    QTest::newRow("29.98 69.83") << 29.98 << 69.83;
    QTest::newRow("620.88 -88.27") << 620.88 << -88.27;
}

void TestTierPrices::extendedPrecisionMatchesExact()
{
    QFETCH(double, price);
    QFETCH(double, percentage);
    // Both doubles convert to rationals without loss, so this is the true value of price *
    // percentage / 100 + price with no rounding anywhere.
    const mpq_class exact = mpq_class(price) * mpq_class(percentage) / 100 + mpq_class(price);
    const double nearest = nearestDouble(exact);
    QCOMPARE(tierPrice(price, percentage), nearest);
    // The case matters: double arithmetic gives another value.
    volatile double p = price, q = percentage;
    // Each of the three operations rounds to double separately, which is how these rows drift off
    // the nearest double.
    QVERIFY(p * q / 100.0 + p != nearest);
}

QTEST_GUILESS_MAIN(TestTierPrices)
#include "tst_tierprices.moc"
