// bench_catalogue: from Enter to the first screen of formatted rows ready for the grid (the text
// of every column of the first 30 rows, stock and tier prices included), on the large sample
// catalogue, for a description search, a code search and the reset of entering a box: Tarifex
// on Paradox tables beside native SQLite on the same rows.
//
//   bench_catalogue [--products N] [--movements M] [--scale F] [--growth] [--servers] [DIR]
//
// DIR keeps the generated catalogues between runs, one sub-folder per size (a temporary folder
// otherwise). Each measurement runs in a process of its own, so that its cold figure starts
// from nothing read and its peak memory is its own; the first Enter, one Enter where the others
// are medians, is the median of five processes. Besides the in-place rewrite of a quantity
// (sold), each Enter is also timed right after a sale appended to Estoque.DB as the management
// system writes it (appended: a new record in the last block, or a new block at the end); the
// stock the screen then shows must have changed by the sale, or the run fails.
//
// --scale F multiplies both sizes. --growth runs the sizes given and four times them, and prints
// each figure at both sizes with its growth factor (up to 4 is linear). --servers loads the
// same catalogue into a Firebird and a PostgreSQL server of its own (started with
// scripts/test-servers.sh in DIR/servers and always stopped), and times Enter through Tarifex
// over the Firebird and ODBC profiles beside the servers' own time for the stock and product
// queries, measured with isql and psql, so that the program's own share shows.
#include "BenchData.h"
#include "Exception.h"
#include "NativeScreen.h"
#include "Scenarios.h"
#include "ScreenTimes.h"
#include "ServerBench.h"
#include "ServerLogins.h"
#include "TableEdit.h"
#include "TarifexScreen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tfx;
using namespace tfx::bench;

namespace {

struct Sizes
{
    int products;
    qint64 movements;
};

// The catalogue of one size, kept in a sub-folder of DIR of its own.
QString sizeFolder(const QString& dir, const Sizes& sizes)
{
    return QDir(dir).filePath(
        QStringLiteral("%1-products-%2-movements").arg(sizes.products).arg(sizes.movements));
}

// Runs one measurement in a child process and returns what it printed.
QByteArray runChild(const QString& screen, int scenario, const QString& folder, bool firstOnly)
{
    QStringList arguments{QStringLiteral("--measure"), screen, QStringLiteral("--scenario"),
                          QString::number(scenario), folder};
    if (firstOnly)
        arguments << QStringLiteral("--first-only");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        throw Exception(QStringLiteral("The %1 measurement failed").arg(screen));
    return child.readAllStandardOutput();
}

// Every figure of one screen and scenario, each from a new process. The first Enter, a single
// Enter where the others are medians of several, is the median of five processes: on a virtual
// machine a single first Enter now and then takes up to twice as long, when the host is busy.
ScreenTimes measureInChildren(const QString& screen, int scenario, const QString& folder)
{
    ScreenTimes times = ScreenTimes::fromLine(runChild(screen, scenario, folder, false));
    QList<double> firsts{times.coldMs};
    for (int i = 0; i < 4; ++i)
        firsts << runChild(screen, scenario, folder, true).trimmed().toDouble();
    std::sort(firsts.begin(), firsts.end());
    times.coldMs = firsts[2];
    return times;
}

// The files a screen reads: the Paradox tables and their indexes, or the native database.
QStringList filesRead(const QString& screen, const QString& folder)
{
    const QDir dir(folder);
    const QStringList patterns =
        screen == QLatin1String("tarifex")
            ? QStringList{QStringLiteral("*.DB"), QStringLiteral("*.PX"), QStringLiteral("*.MB"),
                          QStringLiteral("*.X*"), QStringLiteral("*.Y*")}
            : QStringList{QFileInfo(BenchData::keysOnlyDatabase(folder)).fileName() + '*'};
    QStringList files;
    for (const QString& name : dir.entryList(patterns, QDir::Files))
        files << dir.filePath(name);
    return files;
}

// The measuring process: one screen, one scenario; every figure, or the first Enter alone.
int measure(const QString& screen, int index, const QString& folder, bool firstOnly)
{
    const Scenario& scenario = scenarios().at(index);
    const QStringList files = filesRead(screen, folder);
    const auto run = [&](const ScreenTimes::Enter& enter, const ScreenTimes::Sale& sale) {
        if (firstOnly)
            std::printf("%f\n", ScreenTimes::first(enter, scenario.texts[0], files));
        else
            std::printf("%s\n", ScreenTimes::measure(enter, scenario.texts, files, folder, sale)
                                    .toLine()
                                    .constData());
    };
    if (screen == QLatin1String("tarifex")) {
        TarifexScreen tarifex([&](Database& d) { test::useParadox(d, folder); });
        run([&](const QString& text) { return tarifex.enter(scenario.mode, scenario.reset, text); },
            {[&] { return tarifex.firstCode(); },
             [&](const QString& code) { return tarifex.shownStock(code); },
             [&](const QString& code, double quantity) {
                 appendParadoxSale(folder, code, quantity);
             }});
    } else {
        const QString database = BenchData::keysOnlyDatabase(folder);
        NativeScreen native(database);
        run([&](const QString& text) { return native.enter(scenario.mode, scenario.reset, text); },
            {[&] { return native.firstCode(); },
             [&](const QString& code) { return native.shownStock(code); },
             [&](const QString& code, double quantity) {
                 appendNativeSale(database, code, quantity);
             }});
    }
    return 0;
}

void printLine(const char* who, const ScreenTimes& t)
{
    const QByteArray fresh =
        t.newTextMs < 0 ? QByteArray("-") : QByteArray::number(t.newTextMs, 'f', 1);
    std::printf("  %-18s %9.1f %9.1f %12s %11.1f %9.1f %12.1f %10.0f\n", who, t.coldMs, t.warmMs,
                fresh.constData(), t.changedMs, t.soldMs, t.appendedMs, t.peakMiB);
}

struct ScenarioTimes
{
    ScreenTimes tarifex;
    ScreenTimes native;
};

// Every scenario on the Paradox tables of one size, printed as it goes.
QList<ScenarioTimes> runParadox(const QString& dir, const Sizes& sizes)
{
    const QString folder = sizeFolder(dir, sizes);
    BenchData::prepare(folder, sizes.products, sizes.movements);
    std::printf("From Enter to the first %d rows of the grid as text, %d products, %lld "
                "movements.\nfirst: first Enter in a new process (median of five processes), the "
                "files it reads dropped from the page cache (each read once just before, so that "
                "a virtual machine's host holds them alike every time): both tables read whole, "
                "the work the program does at start-up before its window shows;\nwarm: the same "
                "text again (median); new text: other texts once "
                "the tables are read (median);\ncold, changed: the same text right after another "
                "program changed a price in the product table (median);\ncold, sold: the same text "
                "right after another program changed a quantity in the stock table in place "
                "(median);\ncold, appended: the same text right after a sale of the first product "
                "shown was appended to the stock table as a new movement (median; the stock shown "
                "checked).\n\n",
                30, sizes.products, static_cast<long long>(sizes.movements));
    std::printf("  %-18s %9s %9s %12s %11s %9s %12s %10s\n", "", "first ms", "warm ms",
                "new text ms", "changed ms", "sold ms", "appended ms", "peak MiB");
    QList<ScenarioTimes> all;
    for (int s = 0; s < scenarios().size(); ++s) {
        std::printf("%s\n", scenarios()[s].name);
        ScenarioTimes times{measureInChildren(QStringLiteral("tarifex"), s, folder), {}};
        printLine("Tarifex (Paradox)", times.tarifex);
        times.native = measureInChildren(QStringLiteral("native"), s, folder);
        printLine("native SQLite", times.native);
        std::fflush(stdout);
        all << times;
    }
    return all;
}

void printVerdict(const QList<ScenarioTimes>& all)
{
    // The worst figure of each kind, and its ratio to native SQLite's in the same scenario.
    struct Worst
    {
        double ms = 0;
        double ratio = 0;
        void take(double ours, double native)
        {
            ms = qMax(ms, ours);
            if (native > 0)
                ratio = qMax(ratio, ours / native);
        }
    };
    Worst afterSale, warm, first;
    double peak = 0;
    for (const ScenarioTimes& s : all) {
        const ScreenTimes& ours = s.tarifex;
        const ScreenTimes& native = s.native;
        afterSale.take(ours.soldMs, native.soldMs);
        afterSale.take(ours.appendedMs, native.appendedMs);
        warm.take(ours.warmMs, native.warmMs);
        if (ours.newTextMs >= 0)
            warm.take(ours.newTextMs, native.newTextMs);
        first.take(ours.coldMs, native.coldMs);
        peak = qMax(peak, ours.peakMiB);
    }
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("\nTarifex targets (worst of the three scenarios; ratio to native SQLite):\n"
                "  right after a sale, in place or appended: %.1f ms (ratio %.3f), under 25 ms "
                "and 0.02: %s\n"
                "  warm, the same text or a new one: %.1f ms, under 10 ms: %s\n"
                "  first Enter in a new process: %.1f ms (ratio %.2f), under 250 ms and 0.1: %s\n"
                "  peak memory: %.0f MiB, under 200 MiB: %s\n",
                afterSale.ms, afterSale.ratio,
                verdict(afterSale.ms <= 25 && afterSale.ratio <= 0.02), warm.ms,
                verdict(warm.ms <= 10), first.ms, first.ratio,
                verdict(first.ms <= 250 && first.ratio <= 0.1), peak, verdict(peak <= 200));
}

// Each figure at both sizes, and how many times it grew.
void printGrowth(const Sizes& small, const QList<ScenarioTimes>& before,
                 const QList<ScenarioTimes>& after, int factor)
{
    std::printf("\nGrowth from %d products / %lld movements to %d times as many (a factor up "
                "to %d is linear):\n",
                small.products, static_cast<long long>(small.movements), factor, factor);
    std::printf("  %-30s %10s %10s %8s\n", "", "1x",
                QByteArray::number(factor).append('x').constData(), "factor");
    const struct
    {
        const char* name;
        double ScreenTimes::*figure;
    } figures[] = {
        {"first ms", &ScreenTimes::coldMs},       {"warm ms", &ScreenTimes::warmMs},
        {"new text ms", &ScreenTimes::newTextMs}, {"changed ms", &ScreenTimes::changedMs},
        {"sold ms", &ScreenTimes::soldMs},        {"appended ms", &ScreenTimes::appendedMs},
        {"peak MiB", &ScreenTimes::peakMiB}};
    for (int s = 0; s < before.size(); ++s) {
        std::printf("%s\n", scenarios()[s].name);
        for (const auto& [who, screen] : {std::pair("Tarifex", &ScenarioTimes::tarifex),
                                          std::pair("native", &ScenarioTimes::native)}) {
            for (const auto& f : figures) {
                const double a = before[s].*screen.*f.figure, b = after[s].*screen.*f.figure;
                if (a < 0 || b < 0)
                    continue;
                const QByteArray label = QByteArray(who) + ' ' + f.name;
                std::printf("  %-30s %10.1f %10.1f %8.2f\n", label.constData(), a, b,
                            a > 0 ? b / a : 0.0);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "From Enter to the first screen of the price lookup grid on a large catalogue.\n"
        "Default: Tarifex on Paradox tables beside native SQLite, with the Enter right after "
        "a price change, an in-place sale (sold) and an appended sale (appended).\n"
        "--growth: the same at the sizes given and at four times them, with growth factors.\n"
        "--servers: Tarifex over Firebird and ODBC (PostgreSQL) servers of its own, beside the "
        "servers' own time for the two queries."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("Folder keeping the catalogues, one per size."));
    parser.addOption({QStringLiteral("products"), QStringLiteral("Products."), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("movements"), QStringLiteral("Stock movements."),
                      QStringLiteral("M"), QStringLiteral("2000000")});
    parser.addOption({QStringLiteral("scale"),
                      QStringLiteral("Multiplies products and movements (4: 400,000 / 8,000,000)."),
                      QStringLiteral("F"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("growth"),
                      QStringLiteral("Runs the sizes given and four times them, with the growth "
                                     "factor of each figure.")});
    parser.addOption({QStringLiteral("servers"),
                      QStringLiteral("Runs against Firebird and PostgreSQL (ODBC) servers of its "
                                     "own, started in DIR/servers and stopped at the end.")});
    parser.addOption({QStringLiteral("measure"),
                      QStringLiteral("One measurement only (internal): tarifex or native."),
                      QStringLiteral("SCREEN")});
    parser.addOption({QStringLiteral("scenario"), QStringLiteral("Its scenario (internal)."),
                      QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("first-only"), QStringLiteral("The first Enter alone (internal).")});
    parser.process(app);

    try {
        QTemporaryDir temporary;
        const QString dir = parser.positionalArguments().value(0, temporary.path());
        if (parser.isSet(QStringLiteral("measure")))
            return measure(parser.value(QStringLiteral("measure")),
                           parser.value(QStringLiteral("scenario")).toInt(), dir,
                           parser.isSet(QStringLiteral("first-only")));

        const int scale = qMax(1, parser.value(QStringLiteral("scale")).toInt());
        const Sizes sizes{parser.value(QStringLiteral("products")).toInt() * scale,
                          parser.value(QStringLiteral("movements")).toLongLong() * scale};
        if (parser.isSet(QStringLiteral("servers")))
            return runServers(dir, sizes.products, sizes.movements);
        const QList<ScenarioTimes> first = runParadox(dir, sizes);
        printVerdict(first);
        if (parser.isSet(QStringLiteral("growth"))) {
            constexpr int factor = 4;
            std::printf("\n");
            const QList<ScenarioTimes> grown =
                runParadox(dir, {sizes.products * factor, sizes.movements * factor});
            printVerdict(grown);
            printGrowth(sizes, first, grown, factor);
        }
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_catalogue: %s\n", qPrintable(e.message()));
        return 1;
    }
}
