/*
 * Runs the catalogue screen over Firebird and over PostgreSQL through ODBC, both started as
 * private servers for this run, and prints one table per server. runServers loads each server's
 * tables only when they do not already hold the requested sizes, and generates the sample data at
 * most once. For each scenario, measureServer times Enter through TarifexScreen, then times the
 * stock and product queries on the server alone. Subtracting those two times from the warm median
 * leaves the program's own share. RunningServers stops both servers when it goes out of scope,
 * including when an exception leaves runServers.
 */
#include "ServerBench.h"

#include "CatalogueDeclarations.h"
#include "DataSet.h"
#include "Exception.h"
#include "PrivateServers.h"
#include "SampleCatalogueGenerator.h"
#include "Scenarios.h"
#include "ServerTables.h"
#include "TarifexScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace tfx::bench {

namespace {

constexpr int WarmRounds = 9;

// The private servers of the run, started in a folder of their own and always stopped.
class RunningServers
{
public:
    explicit RunningServers(const QString& folder) : m_servers(folder)
    {
        // The build-time source folder is used only when the environment does not already give
        // one, and it is set before any server starts.
        if (qEnvironmentVariableIsEmpty("TARIFEX_SOURCE_DIR"))
            qputenv("TARIFEX_SOURCE_DIR", TARIFEX_SOURCE_DIR);
        for (const char* server : {"firebird", "postgres"}) {
            if (!m_servers.start(QLatin1String(server))) {
                // The constructor is about to throw, so the destructor will not run; both servers
                // are therefore stopped here.
                stop();
                throw Exception(QStringLiteral("The %1 server did not start").arg(server));
            }
        }
        // What env.sh exports, for the ODBC driver manager and the servers' tools.
        const QProcessEnvironment env = m_servers.environment();
        // Once both servers run, their environment is copied into this process so that later
        // connections and tools see it.
        for (const QString& name : env.keys())
            qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
    }
    ~RunningServers() { stop(); }
    RunningServers(const RunningServers&) = delete;
    RunningServers& operator=(const RunningServers&) = delete;

private:
    void stop() const
    {
        m_servers.stop(QStringLiteral("firebird"));
        m_servers.stop(QStringLiteral("postgres"));
    }

    test::PrivateServers m_servers;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value; an empty list gives -1.
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

double timed(TarifexScreen& screen, const Scenario& scenario, const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    // A count of zero or less means the screen showed nothing.
    if (screen.enter(scenario.mode, scenario.reset, text) <= 0)
        throw Exception(QStringLiteral("'%1' showed nothing").arg(text));
    return timer.nsecsElapsed() / 1e6;
}

// The product query as the catalogue sends it for the scenario's first text.
QString productQuery(const Scenario& scenario)
{
    // The query is built from the first text, which the warm rounds repeat, so its server time
    // lines up with the warm median.
    QStringList lines = qProdutosDeclaration().sql;
    replaceSearchLines(lines,
                       scenario.reset ? resetFilterLine()
                                      : searchFilterLine(scenario.mode, scenario.texts[0]),
                       orderLine(scenario.mode));
    return lines.join(QLatin1Char('\n'));
}

void measureServer(const ServerTables& tables, const char* name)
{
    std::printf("\n%s\n  %-38s %9s %9s %12s %10s %11s %9s %6s\n", name, "", "first ms", "warm ms",
                "new text ms", "stock ms", "product ms", "own ms", "own %");
    const QString stockQuery = qEstoqueDeclaration().sql.join(QLatin1Char('\n'));
    for (const Scenario& scenario : scenarios()) {
        double first = 0;
        QList<double> warm, fresh;
        {
            // The screen lives only inside this block, so it is destroyed before the server's own
            // queries are timed.
            TarifexScreen screen([&](Database& d) { tables.connect(d); });
            // first is the first Enter of a new screen and connection for each scenario.
            first = timed(screen, scenario, scenario.texts[0]);
            for (int i = 0; i < WarmRounds; ++i)
                warm << timed(screen, scenario, scenario.texts[0]);
            for (const QString& text : scenario.texts.mid(1))
                fresh << timed(screen, scenario, text);
        }
        const double stock = tables.serverMs(stockQuery);
        // The product query fetches only DataSet::FirstFetch rows, as many as the screen takes,
        // while the stock query fetches every row.
        const double product = tables.serverMs(productQuery(scenario), DataSet::FirstFetch);
        const double enter = median(warm);
        // For example, a warm median of 12.0 ms minus 4.0 ms for stock and 3.0 ms for product
        // leaves 5.0 ms, printed as 42%; the result can be negative when the server times add up
        // to more than the warm median.
        const double own = enter - stock - product;
        // A scenario with a single text, such as the reset, prints "-".
        const QByteArray freshText =
            fresh.isEmpty() ? QByteArray("-") : QByteArray::number(median(fresh), 'f', 1);
        std::printf("  %-38s %9.1f %9.1f %12s %10.1f %11.1f %9.1f %5.0f%%\n", scenario.name, first,
                    enter, freshText.constData(), stock, product, own,
                    enter > 0 ? 100 * own / enter : 0.0);
        std::fflush(stdout);
    }
}

} // namespace

int runServers(const QString& dir, int products, qint64 movements)
{
    const QString folder = QDir(dir).filePath(QStringLiteral("servers"));
    RunningServers servers(folder);
    const QByteArray sizes = QByteArray::number(products) + ' ' + QByteArray::number(movements);
    // Both sets of tables share the servers' folder.
    ServerTables tables[] = {{ServerTables::Server::Firebird, folder},
                             {ServerTables::Server::Odbc, folder}};
    // The sample data is generated only if at least one server lacks these sizes, and then only
    // once for both.
    std::optional<sample::SampleCatalogueData> data;
    // The temporary folder lasts until runServers returns.
    QTemporaryDir pictures; // the generator's Foto paths point here; no picture is written
    for (ServerTables& t : tables) {
        // A server whose tables already hold these sizes is not loaded again.
        if (t.holds(sizes))
            continue;
        QElapsedTimer timer;
        timer.start();
        if (!data) {
            sample::SampleCatalogueOptions options;
            options.products = products;
            options.movements = movements;
            options.outputFolder = pictures.path();
            data = sample::SampleCatalogueGenerator(options).generate();
        }
        t.load(*data, sizes);
        std::printf("catalogue: %d products, %lld movements loaded into %s in %lld ms\n", products,
                    static_cast<long long>(movements), t.serverName(),
                    static_cast<long long>(timer.elapsed()));
        std::fflush(stdout);
    }

    std::printf(
        "\nFrom Enter to the first %d rows of the grid as text through Tarifex over a server, "
        "%d products, %lld movements, beside the server's own time for the two queries the "
        "catalogue sends without our drivers, rows fetched as our drivers fetch them (Firebird: "
        "the client library straight, every stock row and the first %d product rows; "
        "PostgreSQL: psql with \\timing, every row, as psqlODBC takes them all; median of %d "
        "after a first run).\nfirst: the first Enter of a new "
        "connection; warm: the same text again (median); new text: other texts (median); stock "
        "ms, product ms: the server's time for the stock query and for the product query of the "
        "first text; own: warm minus both, the program's own share.\n",
        30, products, static_cast<long long>(movements), DataSet::FirstFetch,
        ServerTables::TimedRuns);
    // Firebird is measured first, then ODBC; both servers stop when `servers` is destroyed on
    // return.
    measureServer(tables[0], "Tarifex over Firebird (the Interbase profile)");
    measureServer(tables[1], "Tarifex over ODBC, PostgreSQL through psqlODBC (the MSSQL profile)");
    return 0;
}

} // namespace tfx::bench
