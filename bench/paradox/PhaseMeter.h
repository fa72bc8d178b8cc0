#pragma once

#include <QElapsedTimer>
#include <QString>

namespace tfx::bench {

// Times one phase of a benchmark and prints a line with its milliseconds, its rows, the
// resident memory after it, the peak resident memory during it (Linux: the high-water mark is
// reset when a phase begins; elsewhere the process's peak so far) and the processor time all
// the process's threads took in it.
class PhaseMeter
{
public:
    static void printHeading();

    void begin();
    // Ends the phase and prints its line; returns its milliseconds.
    double end(const QString& side, const QString& phase, qint64 rows);

    // The process's peak resident memory (getrusage ru_maxrss), in MiB.
    static double processPeakMiB();

private:
    QElapsedTimer m_timer;
    double m_cpuMs = 0;
};

} // namespace tfx::bench
