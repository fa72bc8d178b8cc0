#pragma once

#include <QString>

namespace tfx::bench {

// The queries through our engine, as the program opens them: a STANDARD connection on the
// folder. Cold: the tables' files have just changed (their modification time is set anew), so
// the engine must read and decode them again; warm: nothing changed since the last run.
class EngineBench
{
public:
    static void run(const QString& folder, int rounds);
};

} // namespace tfx::bench
