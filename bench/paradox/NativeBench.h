#pragma once

#include <QString>

namespace tfx::bench {

// The same queries in a native SQLite database file with the same rows. Cold: a new connection
// (an empty page cache; the system's file cache is warm, as it is for the engine); warm: the same
// connection again. Every value of every row is fetched, as a cursor would hand it out.
class NativeBench
{
public:
    static void run(const QString& databasePath, const QString& side, int rounds);
};

} // namespace tfx::bench
