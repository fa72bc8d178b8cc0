// The grid's columns as designed, and the tier columns the active tiers show.

#include "GridColumns.h"

#include <QtTest>

using namespace tfx;

// Checks designedGridColumns followed by activateTierColumns for several sets of active tiers.
// Each case fills only the listed tiers, using the title "T<n>" (a null title for tier 5) and a
// price of 10n, and leaves the rest default. It then expects twelve columns, with the first six
// always visible. Each tier column is bound to Preco0<n>, is visible only when its tier is active,
// and has width TierColumnWidth when active. Active tier columns show the tier's title; inactive
// ones keep "Preco <n>". The description width falls by 65 for each active tier: 635, 505 (2
// tiers), 440 (3), 245 (6).
class TestGridColumns : public QObject
{
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
};

void TestGridColumns::columns_data()
{
    QTest::addColumn<QList<int>>("activeTiers");
    QTest::addColumn<int>("descriptionWidth");
    QTest::newRow("none") << QList<int>{} << 635;
    QTest::newRow("tiers 2 and 5") << QList<int>{2, 5} << 505;
    QTest::newRow("three") << QList<int>{1, 2, 4} << 440;
    QTest::newRow("all six") << QList<int>{1, 2, 3, 4, 5, 6} << 245;
}

void TestGridColumns::columns()
{
    QFETCH(QList<int>, activeTiers);
    QFETCH(int, descriptionWidth);
    // Tier n is stored at index n-1; inactive tiers stay default-constructed.
    QList<Tier> tiers(TierCount);
    for (int n : activeTiers)
        tiers[n - 1] = Tier{n == 5 ? QString() : QStringLiteral("T%1").arg(n), 10.0 * n};
    QList<GridColumn> columns = designedGridColumns();
    activateTierColumns(columns, tiers);

    QCOMPARE(columns.size(), 12);
    QCOMPARE(columns[DescriptionColumn].width, descriptionWidth);
    for (int n = 1; n <= TierCount; ++n) {
        const GridColumn& column = columns[FirstTierColumn + n - 1];
        // For example, tier 3 is bound to field Preco03.
        QCOMPARE(column.field, QStringLiteral("Preco0%1").arg(n));
        const bool active = activeTiers.contains(n);
        QCOMPARE(column.visible, active);
        // A tier with a null title shows an empty title; inactive ones keep their design title.
        QCOMPARE(column.title, active ? (n == 5 ? QString() : QStringLiteral("T%1").arg(n))
                                      : QStringLiteral("Preco %1").arg(n));
        // Width is checked only for active columns; hidden ones keep whatever width they were
        // designed with.
        if (active)
            QCOMPARE(column.width, TierColumnWidth);
    }
    for (int c = 0; c < 6; ++c)
        QVERIFY(columns[c].visible);
}

QTEST_GUILESS_MAIN(TestGridColumns)
#include "tst_gridcolumns.moc"
