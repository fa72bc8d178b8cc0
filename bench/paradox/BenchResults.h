#pragma once

#include <QList>
#include <QString>
#include <algorithm>

namespace tfx::bench {

// The median of a phase's timings over the rounds, reported by a side to the main program as a
// line "result <key> <ms>".
inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline constexpr char resultPrefix[] = "result ";

} // namespace tfx::bench
