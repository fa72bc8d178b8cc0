/*
 * Runs the same two queries on a native SQLite file for comparison with the engine. fetchAll
 * prepares a statement, steps it and converts every column of every row into a QVariant, so the
 * work matches a cursor's; run opens a fresh read-only connection each round for the cold timings
 * and reuses it for the warm ones, then prints medians as result lines keyed by the side's name.
 */
#include "NativeBench.h"

#include "BenchQueries.h"
#include "BenchResults.h"
#include "Exception.h"
#include "PhaseMeter.h"

#include <QFile>
#include <QVariant>
#include <cstdio>
#include <sqlite3.h>

namespace tfx::bench {

namespace {

QVariant valueOf(sqlite3_stmt* s, int i)
{
    // Integers become qint64, reals double, and text a QString built from its byte length; NULL
    // and blobs give an empty QVariant.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                 sqlite3_column_bytes(s, i));
    default:
        return {};
    }
}

qint64 fetchAll(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // A prepare error throws with SQLite's message, so a broken query stops the side rather than
    // timing nothing.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK)
        throw Exception(QString::fromUtf8(sqlite3_errmsg(db)));
    const int columns = sqlite3_column_count(s);
    // Sized once and refilled in place for each row.
    QVariantList row(columns);
    qint64 rows = 0;
    // Stops at the first step that yields no row; the count covers the rows fetched.
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            row[i] = valueOf(s, i);
        ++rows;
    }
    sqlite3_finalize(s);
    return rows;
}

} // namespace

void NativeBench::run(const QString& databasePath, const QString& side, int rounds)
{
    const QString search = searchQuery(searchWord);
    QList<double> coldStock, coldSearch, warmStock, warmSearch;
    PhaseMeter meter;
    for (int round = 0; round < rounds; ++round) {
        sqlite3* db = nullptr;
        // Each round's own connection starts with an empty page cache, which is what the cold
        // phases time.
        if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw Exception(QStringLiteral("cannot open %1").arg(databasePath));
        meter.begin();
        qint64 rows = fetchAll(db, stockQuery);
        coldStock << meter.end(side, QStringLiteral("stock, cold (new connection)"), rows);
        meter.begin();
        rows = fetchAll(db, search);
        coldSearch << meter.end(side, QStringLiteral("search, cold (new connection)"), rows);
        meter.begin();
        rows = fetchAll(db, stockQuery);
        warmStock << meter.end(side, QStringLiteral("stock, warm (same connection)"), rows);
        meter.begin();
        rows = fetchAll(db, search);
        warmSearch << meter.end(side, QStringLiteral("search, warm (same connection)"), rows);
        sqlite3_close(db);
    }
    const QByteArray key = side.toUtf8();
    std::printf("%-16s peak memory of the process (ru_maxrss): %.1f MiB\n", key.constData(),
                PhaseMeter::processPeakMiB());
    // The side gives the keys, as in "result native-keys.stock.cold 4.210".
    std::printf("%s%s.stock.cold %.3f\n", resultPrefix, key.constData(), median(coldStock));
    std::printf("%s%s.search.cold %.3f\n", resultPrefix, key.constData(), median(coldSearch));
    std::printf("%s%s.stock.warm %.3f\n", resultPrefix, key.constData(), median(warmStock));
    std::printf("%s%s.search.warm %.3f\n", resultPrefix, key.constData(), median(warmSearch));
    std::printf("%s%s.peak %.1f\n", resultPrefix, key.constData(), PhaseMeter::processPeakMiB());
}

} // namespace tfx::bench
