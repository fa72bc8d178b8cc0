#pragma once

#include <QtGlobal>

namespace tfx::reliability {

// What this process holds of the system, read from /proc/self: open file descriptors and
// resident memory, the peak included.
class ProcessResources
{
public:
    static int openFileDescriptors();
    static qint64 residentBytes();
    static qint64 peakResidentBytes();
    // Starts a new peak from the current resident size.
    static void resetPeak();
};

} // namespace tfx::reliability
