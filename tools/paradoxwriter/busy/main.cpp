// paradox-busywriter: writes a Paradox table without end, as another program beside Tarifex
// would, turning it from one version to another and back, until it is stopped.
//
//   paradox-busywriter WAY TABLE.DB [--once] [--pause-us N] [--codes]
//
// WAY is one of prices, shift, append, rename, rewrite, blocks, truncate. --once makes one
// change and exits (the other version, for comparing against); --codes prints the product codes
// of the blocks whose records change, one a line, and exits. Between two changes it pauses N
// microseconds (1000 unless told). On SIGTERM it finishes the change under way and exits, the
// table in one of its two versions. Each change prints a line: when its reading of the file
// started and when its last write ended, in nanoseconds of the monotonic clock; a program
// whose write fell between the two had it overwritten by this one. Then the number of changes.
#include "BusyWriter.h"
#include "Exception.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

std::atomic<bool> stopping = false;

void stop(int)
{
    stopping = true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool once = args.removeAll(QStringLiteral("--once")) > 0;
    const bool codes = args.removeAll(QStringLiteral("--codes")) > 0;
    int pauseUs = 1000;
    if (const qsizetype at = args.indexOf(QStringLiteral("--pause-us")); at >= 0) {
        pauseUs = args.value(at + 1).toInt();
        args.remove(at, 2);
    }
    const qsizetype way = tfx::paradox::BusyWriter::wayNames().indexOf(args.value(0));
    if (args.size() != 2 || way < 0) {
        std::fprintf(stderr,
                     "usage: paradox-busywriter %s TABLE.DB [--once] [--pause-us N] "
                     "[--codes]\n",
                     qPrintable(tfx::paradox::BusyWriter::wayNames().join(QLatin1Char('|'))));
        return 2;
    }
    try {
        tfx::paradox::BusyWriter writer(args[1], tfx::paradox::BusyWriter::Way(way));
        if (codes) {
            for (const QString& code : writer.codesOfChangedBlocks())
                std::printf("%s\n", qPrintable(code));
            return 0;
        }
        std::signal(SIGTERM, stop);
        std::signal(SIGINT, stop);
        long steps = 0;
        const auto now = [] {
            struct timespec t;
            ::clock_gettime(CLOCK_MONOTONIC, &t);
            return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        do {
            const qint64 start = now();
            writer.step();
            std::printf("%lld %lld\n", static_cast<long long>(start),
                        static_cast<long long>(now()));
            ++steps;
            if (!once && pauseUs > 0)
                ::usleep(useconds_t(pauseUs));
        } while (!once && !stopping);
        // An odd number of changes leaves the other version; one more puts the first back.
        if (!once && steps % 2 == 1)
            writer.step();
        std::printf("%ld\n", steps + (!once && steps % 2 == 1));
    } catch (const tfx::Exception& e) {
        std::fprintf(stderr, "paradox-busywriter: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
