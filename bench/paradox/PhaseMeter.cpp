#include "PhaseMeter.h"

#include <QFile>
#include <cstdio>
#include <sys/resource.h>

namespace tfx::bench {

namespace {

// A line "Name:   1234 kB" of /proc/self/status, in MiB; -1 where there is none.
double statusMiB(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The processor time of the process so far, all its threads, user and system, in ms.
double processCpuMs()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Lets the next VmHWM reading show the peak of the phase alone.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

void PhaseMeter::printHeading()
{
    std::printf("%-16s %-34s %10s %8s %10s %10s %8s\n", "", "phase", "ms", "rows", "RSS MiB",
                "peak MiB", "CPU ms");
}

void PhaseMeter::begin()
{
    resetPeak();
    m_cpuMs = processCpuMs();
    m_timer.start();
}

double PhaseMeter::end(const QString& side, const QString& phase, qint64 rows)
{
    const double ms = double(m_timer.nsecsElapsed()) / 1e6;
    double peak = statusMiB("VmHWM");
    if (peak < 0)
        peak = processPeakMiB();
    std::printf("%-16s %-34s %10.1f %8lld %10.1f %10.1f %8.1f\n", qPrintable(side),
                qPrintable(phase), ms, static_cast<long long>(rows), statusMiB("VmRSS"), peak,
                processCpuMs() - m_cpuMs);
    std::fflush(stdout);
    return ms;
}

double PhaseMeter::processPeakMiB()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace tfx::bench
