// bench_paradox: times the catalogue's stock query and a description search on the large sample
// catalogue, through our Paradox engine and in native SQLite on the same rows, and checks the
// targets: a warm search under 20 ms, and cold queries faster than native SQLite. The reader's
// own phases (first reads, ordering, a re-read after a change) are timed before them.
//
//   bench_paradox [--products N] [--movements M] [--rounds R] [DIR]
//
// DIR keeps the generated catalogue between runs (a temporary folder otherwise). Each side runs
// in a process of its own, so that each peak memory figure is that side's alone.
#include "BenchData.h"
#include "BenchResults.h"
#include "EngineBench.h"
#include "Exception.h"
#include "NativeBench.h"
#include "PhaseMeter.h"
#include "ReaderBench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace tfx;
using namespace tfx::bench;

namespace {

// Runs one part in a child process, echoing its lines and collecting its results.
void runSide(const QString& side, const QString& folder, const QStringList& options,
             QHash<QString, double>& results)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--side"), side} + options + QStringList{folder});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw Exception(QStringLiteral("the %1 side failed").arg(side));
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(resultPrefix)) {
            const QList<QByteArray> parts = line.mid(qsizetype(sizeof resultPrefix) - 1).split(' ');
            results.insert(QString::fromUtf8(parts.value(0)), parts.value(1).toDouble());
        } else if (!line.isEmpty()) {
            std::printf("%s\n", line.constData());
        }
    }
    std::fflush(stdout);
}

void verdict(const QString& what, double ms, double limit, const QString& against)
{
    std::printf("%-40s %8.1f ms   %-28s %8.1f ms: %s\n", qPrintable(what), ms, qPrintable(against),
                limit, ms < limit ? "met" : "MISSED");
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
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of each phase."),
                      QStringLiteral("R"), QStringLiteral("9")});
    parser.addOption({QStringLiteral("side"),
                      QStringLiteral("Run one part only (internal): prepare, engine, "
                                     "reader, native-keys or native-indexed."),
                      QStringLiteral("SIDE")});
    parser.process(app);
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    try {
        QTemporaryDir temporary;
        const QString folder = parser.positionalArguments().value(0, temporary.path());
        const QString side = parser.value(QStringLiteral("side"));
        if (side == QLatin1String("prepare")) {
            BenchData::prepare(folder, parser.value(QStringLiteral("products")).toInt(),
                               parser.value(QStringLiteral("movements")).toLongLong());
            return 0;
        }
        if (side == QLatin1String("engine")) {
            EngineBench::run(folder, rounds);
            return 0;
        }
        if (side == QLatin1String("reader")) {
            ReaderBench::run(folder);
            return 0;
        }
        if (side == QLatin1String("native-keys")) {
            NativeBench::run(BenchData::keysOnlyDatabase(folder), side, rounds);
            return 0;
        }
        if (side == QLatin1String("native-indexed")) {
            NativeBench::run(BenchData::indexedDatabase(folder), side, rounds);
            return 0;
        }

        // Generating is done in a child too: a peak memory figure carries over to the children
        // of a process.
        QHash<QString, double> r;
        runSide(QStringLiteral("prepare"), folder,
                {QStringLiteral("--products"), parser.value(QStringLiteral("products")),
                 QStringLiteral("--movements"), parser.value(QStringLiteral("movements"))},
                r);
        std::printf("native-keys: the keys the Paradox tables have (Produto, Lancamento), the "
                    "targets' reference;\nnative-indexed: also Cad_Produtos(Descricao) and a "
                    "covering Estoque(Produto, Cancelado, Quantidade).\n"
                    "Medians of %d rounds below the table; the system's file cache is warm for "
                    "both sides.\n\n",
                    rounds);
        PhaseMeter::printHeading();
        const QStringList roundsArgument{QStringLiteral("--rounds"), QString::number(rounds)};
        runSide(QStringLiteral("reader"), folder, {}, r);
        for (const QString& s : {QStringLiteral("engine"), QStringLiteral("native-keys"),
                                 QStringLiteral("native-indexed")})
            runSide(s, folder, roundsArgument, r);

        std::printf("\ntargets (medians):\n");
        for (const char* query : {"stock", "search"}) {
            const QString q = QString::fromLatin1(query);
            const QString what = QStringLiteral("engine %1, cold (files changed)").arg(q);
            const double ms = r.value(QStringLiteral("engine.%1.cold").arg(q));
            verdict(what, ms, r.value(QStringLiteral("native-keys.%1.cold").arg(q)),
                    QStringLiteral("< native-keys cold"));
        }
        // The indexes the Paradox tables do not have: for comparison, not a target.
        std::printf("(native-indexed cold: stock %.1f ms, search %.1f ms)\n",
                    r.value(QStringLiteral("native-indexed.stock.cold")),
                    r.value(QStringLiteral("native-indexed.search.cold")));
        verdict(QStringLiteral("engine search, warm (unchanged)"),
                r.value(QStringLiteral("engine.search.warm")), 20, QStringLiteral("<"));
        verdict(QStringLiteral("engine search, warm tables, new word"),
                r.value(QStringLiteral("engine.search.new")), 20, QStringLiteral("<"));
        std::printf("peak memory (ru_maxrss): engine %.1f MiB, native-keys %.1f MiB, "
                    "native-indexed %.1f MiB\n",
                    r.value(QStringLiteral("engine.peak")),
                    r.value(QStringLiteral("native-keys.peak")),
                    r.value(QStringLiteral("native-indexed.peak")));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_paradox: %s\n", qPrintable(e.message()));
        return 1;
    }
}
