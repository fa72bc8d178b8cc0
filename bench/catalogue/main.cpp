// bench_catalogue: from Enter to the first screen of formatted rows ready for the grid (the text
// of every column of the first 30 rows, stock and tier prices included), on the large sample
// catalogue, for a description search, a code search and the reset of entering a box: Tarifex
// on Paradox tables beside native SQLite on the same rows.
//
//   bench_catalogue [--products N] [--movements M] [DIR]
//
// DIR keeps the generated catalogue between runs (a temporary folder otherwise). Each
// measurement runs in a process of its own, so that its cold figure starts from nothing read and
// its peak memory is its own.
#include "BenchData.h"
#include "Exception.h"
#include "NativeScreen.h"
#include "ScreenTimes.h"
#include "TarifexScreen.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tfx;
using namespace tfx::bench;

namespace {

struct Scenario
{
    const char* name;
    SearchMode mode;
    bool reset;
    QStringList texts; // the first typed twice over; the others once each
};

const QList<Scenario>& scenarios()
{
    static const QList<Scenario> list = {
        {"description search",
         SearchMode::Description,
         false,
         {QStringLiteral("CAMISA"), QStringLiteral("CAL\u00c7A"), QStringLiteral("BLUSA DE"),
          QStringLiteral("VESTIDO"), QStringLiteral("AZUL"), QStringLiteral("TAM 42"),
          QStringLiteral("SAIA"), QStringLiteral("PRETA"), QStringLiteral("JEANS"),
          QStringLiteral("MEIA")}},
        {"code search",
         SearchMode::Code,
         false,
         {QStringLiteral("150000"), QStringLiteral("100010"), QStringLiteral("123456"),
          QStringLiteral("187654"), QStringLiteral("100001"), QStringLiteral("199999"),
          QStringLiteral("142857"), QStringLiteral("100500"), QStringLiteral("170000"),
          QStringLiteral("111111")}},
        {"reset (entering the description box)", SearchMode::Description, true, {QString()}},
    };
    return list;
}

// Runs one measurement in a child process and reads its figures.
ScreenTimes measureInChild(const QString& screen, int scenario, const QString& folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), screen, QStringLiteral("--scenario"),
                 QString::number(scenario), folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        throw Exception(QStringLiteral("The %1 measurement failed").arg(screen));
    return ScreenTimes::fromLine(child.readAllStandardOutput());
}

// The measuring process: one screen, one scenario.
int measure(const QString& screen, int index, const QString& folder)
{
    const Scenario& scenario = scenarios().at(index);
    ScreenTimes times;
    if (screen == QLatin1String("tarifex")) {
        TarifexScreen tarifex(folder);
        times = ScreenTimes::measure(
            [&](const QString& text) { return tarifex.enter(scenario.mode, scenario.reset, text); },
            scenario.texts, folder);
    } else {
        NativeScreen native(BenchData::keysOnlyDatabase(folder));
        times = ScreenTimes::measure(
            [&](const QString& text) { return native.enter(scenario.mode, scenario.reset, text); },
            scenario.texts, folder);
    }
    std::printf("%s\n", times.toLine().constData());
    return 0;
}

void printLine(const char* who, const ScreenTimes& t)
{
    const QByteArray fresh =
        t.newTextMs < 0 ? QByteArray("-") : QByteArray::number(t.newTextMs, 'f', 1);
    std::printf("  %-18s %9.1f %9.1f %12s %11.1f %9.1f %10.0f\n", who, t.coldMs, t.warmMs,
                fresh.constData(), t.changedMs, t.soldMs, t.peakMiB);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Catalogue folder."));
    parser.addOption({QStringLiteral("products"), QStringLiteral("Products."), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("movements"), QStringLiteral("Stock movements."),
                      QStringLiteral("M"), QStringLiteral("2000000")});
    parser.addOption({QStringLiteral("measure"),
                      QStringLiteral("One measurement only (internal): tarifex or native."),
                      QStringLiteral("SCREEN")});
    parser.addOption({QStringLiteral("scenario"), QStringLiteral("Its scenario (internal)."),
                      QStringLiteral("N")});
    parser.process(app);

    try {
        QTemporaryDir temporary;
        const QString folder = parser.positionalArguments().value(0, temporary.path());
        if (parser.isSet(QStringLiteral("measure")))
            return measure(parser.value(QStringLiteral("measure")),
                           parser.value(QStringLiteral("scenario")).toInt(), folder);

        const int products = parser.value(QStringLiteral("products")).toInt();
        const qint64 movements = parser.value(QStringLiteral("movements")).toLongLong();
        BenchData::prepare(folder, products, movements);
        std::printf(
            "From Enter to the first %d rows of the grid as text, %d products, %lld "
            "movements.\nfirst: first Enter in a new process, files dropped from the page "
            "cache: both tables read whole, the work the program does at start-up before its "
            "window shows;\nwarm: the same text again (median); new text: other texts once "
            "the tables are read (median);\ncold, changed: the same text right after another "
            "program changed a price in the product table (median);\ncold, sold: the same text "
            "right after another program changed a quantity in the stock table (median).\n\n",
            30, products, static_cast<long long>(movements));
        std::printf("  %-18s %9s %9s %12s %11s %9s %10s\n", "", "first ms", "warm ms",
                    "new text ms", "changed ms", "sold ms", "peak MiB");
        double worstCold = 0, worstChanged = 0, worstWarm = 0, worstPeak = 0;
        for (int s = 0; s < scenarios().size(); ++s) {
            std::printf("%s\n", scenarios()[s].name);
            const ScreenTimes ours = measureInChild(QStringLiteral("tarifex"), s, folder);
            printLine("Tarifex (Paradox)", ours);
            printLine("native SQLite", measureInChild(QStringLiteral("native"), s, folder));
            std::fflush(stdout);
            worstCold = qMax(worstCold, ours.coldMs);
            worstChanged = std::max({worstChanged, ours.changedMs, ours.soldMs});
            worstWarm = std::max({worstWarm, ours.warmMs, ours.newTextMs});
            worstPeak = qMax(worstPeak, ours.peakMiB);
        }
        const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
        std::printf("\nTarifex targets: warm under 25 ms (worst %.1f): %s; cold (files just "
                    "changed: a price or a sale) under 300 ms (worst %.1f): %s; memory under 400 "
                    "MB (worst %.0f MiB): %s.\nFirst Enter in a new process, start-up work: worst "
                    "%.1f ms.\n",
                    worstWarm, verdict(worstWarm < 25), worstChanged, verdict(worstChanged < 300),
                    worstPeak, verdict(worstPeak * 1.048576 < 400), worstCold);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_catalogue: %s\n", qPrintable(e.message()));
        return 1;
    }
}
